// The level editor's bot in a Web Worker (WebBotRunner.cpp starts it): the game's own wasm,
// loaded without running its main, plays the edited level's games one at a time with
// md_bot_game and posts each game's line. A new job (the level changed, or the bot) replaces the
// one under way between two games; games of this worker's share only: runs worker,
// worker + workers, ...
'use strict';
var job = null;
var ready = false;
var busy = false;

var Module = {
  noInitialRun: true,
  print: function () {},
  printErr: function (t) { console.log('editor bot: ' + t); },
  onRuntimeInitialized: function () { ready = true; pump(); },
  onAbort: function (what) { postMessage({ failure: 'the bot stopped: ' + what }); },
};

onmessage = function (e) {
  job = e.data.stop ? null : e.data;
  if (job) {
    job.next = job.worker;
    job.file = '';
  }
  pump();
};

function pump() {
  if (!ready || !job || busy || job.next >= job.runs) return;
  var j = job;
  if (!j.file) {
    // The level under its own number, as the simulator reads a file of that name.
    try { FS.mkdir('/bot'); } catch (e) {}
    j.file = '/bot/map_' + j.mapId + '.dat';
    FS.writeFile(j.file, j.bytes);
  }
  var run = j.next;
  j.next += j.workers;
  busy = true;
  var file = Module.allocateUTF8(j.file), bot = Module.allocateUTF8(j.bot);
  var line = Module.UTF8ToString(Module._md_bot_game(file, bot, j.seed, j.runs, run));
  Module._free(file);
  Module._free(bot);
  busy = false;
  postMessage({ job: j.job, line: line });
  // A level nobody can play: no other game can be played either.
  if (line.split(' ')[2] === '1' && job === j) job = null;
  // Between two games the worker reads its messages: a new level takes over here.
  setTimeout(pump, 0);
}

importScripts('merryden.js');
