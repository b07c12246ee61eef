// The browser build in a real browser: Debian's Chromium, headless, driven by playwright-core,
// over the site served by scripts/web-serve.py on loopback (as ./play --web serves it).
//
// Two browser profiles play a table of cases in order (later cases build on earlier ones):
// a laptop tab (portrait, then landscape; service workers blocked, so every file comes from the
// server) and a phone (390 x 844 CSS px at 3 device pixels each, touch), where the game is meant
// to be played: windows centred and whole, a heart saved on start, a full storage told to the
// player, two tabs, offline play after a first visit, and the page installable; and replays
// recorded in the browser played on the desktop program and back.
// Screenshots, the pages' consoles and the measured figures go to OUT_DIR.
//
// Usage: node browser_test.js SITE_DIR OUT_DIR   (playwright-core found through NODE_PATH;
// MERRYDEN_WEB_CASES=REGEX runs only the cases whose names match)
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node browser_test.js SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const PLAY = [320, 205]; // the title's Play button on a 9:16 screen, design points
// The frame the replay cases record and play on: the desktop's --size 540x960, a tab at one
// pixel per CSS pixel.
const REPLAY_VIEWPORT = { width: 540, height: 960 };
// The desktop program (tests/CMakeLists.txt passes the test build's), for the replay round trips.
const DESKTOP = process.env.MERRYDEN_DESKTOP_PROGRAM || path.join(__dirname, '..', '..', 'build', 'test', 'merryden');
function desktop(args) {
  const run = childProcess.spawnSync(DESKTOP, args, {
    encoding: 'utf8', timeout: 120000,
    env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy' },
  });
  return { status: run.status, stdout: run.stdout || '', stderr: run.stderr || (run.error ? String(run.error) : '') };
}
// The level tools of the same build (tests/CMakeLists.txt passes them), for the editor's case.
const TOOLS = path.dirname(process.env.MERRYDEN_SIM_PROGRAM || path.join(__dirname, '..', '..', 'build', 'test', 'tools', 'merryden-sim'));
function tool(name, args) {
  const run = childProcess.spawnSync(path.join(TOOLS, name), args, { encoding: 'utf8', timeout: 300000 });
  return { status: run.status, stdout: run.stdout || '', stderr: run.stderr || (run.error ? String(run.error) : '') };
}
const PROFILES = {
  laptop: { viewport: { width: 540, height: 960 }, hasTouch: true, serviceWorkers: 'block' },
  phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
};

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
  return ok;
}
const near = (a, b, within) => Math.abs(a - b) <= within;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, fn, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await fn().catch(() => undefined);
    if (v) return v;
    if (Date.now() > end) throw new Error('gave up after ' + seconds + ' s waiting for ' + what);
    await sleep(50);
  }
}

function startServer(root) {
  const script = path.join(__dirname, '..', '..', 'scripts', 'web-serve.py');
  const server = childProcess.spawn('python3', [script, '--port', '0', root],
                                    { env: { ...process.env, MERRYDEN_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/^(http:\/\/\S+)\n/);
      if (m) resolve({ url: m[1], stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error('web-serve.py ended with status ' + code)));
  });
}

// A plain request to the server: status, headers and the length of the body as sent.
function fetchRaw(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: headers || {} }, (res) => {
      let bytes = 0;
      res.on('data', (d) => { bytes += d.length; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, bytes }));
    }).on('error', reject);
  });
}

// One tab of the game, with the page's own hooks (src/web/main.cpp, pre.js).
class Tab {
  constructor(page, name, log) {
    this.page = page;
    page.on('console', (m) => log.push(name + ': ' + m.text()));
    page.on('pageerror', (e) => log.push(name + ': page error: ' + e.message));
  }
  state() { return this.page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._md_state()))); }
  started() { return this.page.evaluate(() => !!(window.Module && Module._md_state && Module.mdFirstFrameMs)); }
  async waitTitle() {
    await until('the game to start', () => this.started(), 30);
    await until('the title screen', async () => (await this.state()).title, 30);
    return this.page.evaluate(() => performance.now());
  }
  async waitScene(scene, seconds) {
    return until('the ' + scene + ' scene', async () => {
      const s = await this.state();
      return s.scene === scene ? s : null;
    }, seconds || 15);
  }
  toPage(x, y) {
    return this.page.evaluate(([x, y]) => [Module._md_design_to_page(x, y, 0), Module._md_design_to_page(x, y, 1)], [x, y]);
  }
  synced() { return until('the save to reach IndexedDB', () => this.page.evaluate(() => Module.mdSynced()), 10); }
  openWindow(which) {
    return this.page.evaluate((w) => { const p = Module.allocateUTF8(w); Module._md_open_window(p); }, which);
  }
  shown(id) { return this.page.evaluate((id) => document.getElementById(id).classList.contains('shown'), id); }
  shot(name) { return this.page.screenshot({ path: path.join(outDir, name) }); }
}

const CASES = [
  // ---------------------------------------------------------------- laptop, no service worker
  { profile: 'laptop', name: 'a failed download says so and offers a retry that works', run: async (c) => {
    let refuse = true;
    await c.page.route('**/merryden.data', (route) => (refuse ? route.abort('internetdisconnected') : route.continue()));
    await c.page.goto(c.url);
    await until('the failure card', () => c.tab.shown('failed'), 20);
    const text = await c.page.textContent('#failedText');
    check(/could not be loaded/.test(text) && !/NetworkError/.test(text), 'a short message, not the raw error ("' + text + '")');
    refuse = false;
    await c.page.click('#retry');
    await c.tab.waitTitle();
    check(true, 'the retry reaches the title');
    await c.page.unroute('**/merryden.data');
  } },
  { profile: 'laptop', name: 'a portrait tab: title, Play, audio after the gesture, the map', run: async (c) => {
    await c.page.goto(c.url);
    const titleMs = await c.tab.waitTitle();
    c.figures.firstFrameMs = Math.round(await c.page.evaluate(() => Module.mdFirstFrameMs));
    c.figures.titleMs = Math.round(titleMs);
    await c.tab.shot('web-title.png');
    let s = await c.tab.state();
    check(s.scene === 'loading', 'the title is the loading scene');
    c.figures.audioBeforeGesture = s.audioRunning;
    const vp = PROFILES.laptop.viewport;
    check(JSON.stringify(s.gameArea) === JSON.stringify([0, 0, vp.width, vp.height]), 'a portrait tab is all game area (crop-to-fill)');
    const [px, py] = await c.tab.toPage(PLAY[0], PLAY[1]);
    await c.page.mouse.click(px, py);
    await c.tab.waitScene('map');
    s = await until('the audio to run after the tap', async () => {
      const st = await c.tab.state();
      return st.audioRunning && st.audioHeard > 0 ? st : null;
    }, 10);
    check(true, 'audio runs after a gesture (' + s.audioHeard + ' sounds heard)');
    await sleep(1000);
    await c.tab.shot('web-map.png');
    const setting = await c.page.evaluate(() => {
      const name = Module.allocateUTF8('btSetting');
      return [Module._md_widget_centre(name, 0), Module._md_widget_centre(name, 1)];
    });
    check(setting[0] > 0 && setting[1] > 0, 'the map shows its settings button (' + setting + ')');
  } },
  { profile: 'laptop', name: 'a hidden tab is silent and sounds again when shown', run: async (c) => {
    const setHidden = (hidden) => c.page.evaluate((hidden) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await until('the audio to be suspended', async () => !(await c.tab.state()).audioRunning, 5);
    check(true, 'hidden: the audio context is suspended');
    await setHidden(false);
    await until('the audio to run again', async () => (await c.tab.state()).audioRunning, 5);
    check(true, 'shown again: the audio runs');
  } },
  { profile: 'laptop', name: 'a level costs a heart that a reload keeps; frames per second', run: async (c) => {
    const before = (await c.tab.state()).player.ap;
    await c.page.evaluate(() => Module._md_open_level(1));
    await c.tab.waitScene('level');
    await sleep(1500);
    const f0 = (await c.tab.state()).frames, t0 = Date.now();
    await sleep(3000);
    const f1 = (await c.tab.state()).frames, t1 = Date.now();
    c.figures.levelFps = Math.round((10 * (f1 - f0) * 1000) / (t1 - t0)) / 10;
    await c.tab.shot('web-level.png');
    check((await c.tab.state()).player.ap === before - 1, 'the level cost a heart');
    await c.tab.synced();
    await c.page.reload();
    await c.tab.waitTitle();
    check((await c.tab.state()).player.ap === before - 1, 'after a reload the spent heart is still spent');
  } },
  { profile: 'laptop', name: 'a broken stored save is kept aside and play goes on', run: async (c) => {
    // The game saves as its tab goes, so the bytes are broken afterwards, from another page of
    // the same site (a licence page).
    await c.page.goto(c.url + 'LICENSE');
    await c.page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/save');
      open.onerror = () => reject(new Error('cannot open the stored save'));
      open.onsuccess = () => {
        const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
        const bytes = new TextEncoder().encode('not a property list');
        tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents: bytes }, '/save/user.xml');
        tx.oncomplete = () => { open.result.close(); resolve(); };
        tx.onerror = () => reject(new Error('cannot break the stored save'));
      };
    }));
    await c.page.goto(c.url);
    await c.tab.waitTitle();
    const files = await c.page.evaluate(() => FS.readdir('/save'));
    check(files.includes('user.xml.broken'), 'the broken save is kept as user.xml.broken (' + files.join(' ') + ')');
    check((await c.tab.state()).player.ap === 5, 'a fresh record: 5 hearts');
  } },
  // Replays: one round trip per platform pair, on a canvas of the recorded size (540 x 960 pixels).
  { profile: 'laptop', name: 'replay: a session recorded in the browser plays back on the desktop', run: async (c) => {
    await c.page.setViewportSize(REPLAY_VIEWPORT);
    await c.page.goto(c.url + '?record=1');
    await c.tab.waitTitle();
    check(await c.page.isVisible('#download'), 'recording: the page offers "Download replay"');
    const [px, py] = await c.tab.toPage(PLAY[0], PLAY[1]);
    await c.page.mouse.click(px, py);
    await c.tab.waitScene('map');
    const name = 'btSetting';
    const at = await until('the settings button', () => c.page.evaluate((n) => {
      const p = Module.allocateUTF8(n);
      const x = Module._md_widget_centre(p, 0), y = Module._md_widget_centre(p, 1);
      return x > 0 ? [Module._md_design_to_page(x, y, 0), Module._md_design_to_page(x, y, 1)] : null;
    }, name), 10);
    await c.page.mouse.click(at[0], at[1]);
    await until('the settings window', async () => (await c.tab.state()).windows.length > 0, 10);
    await sleep(500);
    const [download] = await Promise.all([c.page.waitForEvent('download'), c.page.click('#download')]);
    const file = path.join(outDir, 'web-recorded.replay');
    await download.saveAs(file);
    const text = fs.readFileSync(file, 'utf8');
    check(/^merryden-replay 1\n/.test(text) && /\nsize 540 960\n/.test(text) && /\n\d+ end\n$/.test(text),
          'the download is a whole recording of a 540 x 960 frame (' + text.length + ' bytes)');
    check(/ touch-down 0 /.test(text) && / check scene=/.test(text), 'it holds the taps and the checks');
    check(!(await c.tab.state()).recording, 'the download ended the recording');
    const run = desktop(['--offscreen', '--replay', file]);
    check(run.status === 0 && /matched, \d+ frames/.test(run.stdout),
          'the desktop plays it back: status ' + run.status + ', ' + (run.stdout + run.stderr).trim().split('\n').pop());
  } },
  { profile: 'laptop', name: 'replay: a session recorded on the desktop plays back in the browser', run: async (c) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'merryden-replay-'));
    try {
      const script = path.join(dir, 'session.txt');
      fs.writeFileSync(script, 'wait 4.5\ntap ' + PLAY.join(' ') + '\nwaitfor btSetting\ntapw btSetting\nwait 1\nquit\n');
      const file = path.join(outDir, 'desktop-recorded.replay');
      const rec = desktop(['--offscreen', '--size', '540x960', '--data-dir', path.join(dir, 'data'),
                           '--record', file, '--script', script]);
      if (!check(rec.status === 0 && fs.existsSync(file), 'the desktop records a session (status ' + rec.status + ')')) return;
      await c.page.route('**/desktop.replay', (route) => route.fulfill({ body: fs.readFileSync(file), contentType: 'text/plain' }));
      // A tab of another shape: the canvas takes the recording's 540 x 960 pixels, centred.
      await c.page.setViewportSize({ width: 700, height: 1000 });
      // ?until: playback stops at that frame and leaves the game there, as the desktop's --until.
      const stopAt = 290;
      const stateFile = path.join(dir, 'until.json');
      fs.writeFileSync(path.join(dir, 'state.txt'), 'state ' + stateFile + '\n');
      const atDesktop = desktop(['--offscreen', '--replay', file, '--until', String(stopAt), '--script', path.join(dir, 'state.txt')]);
      check(atDesktop.status === 0 && fs.existsSync(stateFile),
            'the desktop stops the replay at frame ' + stopAt + ' (status ' + atDesktop.status + ')');
      await c.page.goto(c.url + '?replay=desktop.replay&until=' + stopAt);
      const u = await until('the replay to stop', async () => {
        const st = await c.tab.state();
        return st.replay && st.replay.status >= 0 ? st : null;
      }, 90);
      check(u.replay.status === 0 && u.replay.frame === stopAt &&
            u.replay.result === 'replay matched up to frame ' + stopAt + ', where it was asked to stop',
            '?until=' + stopAt + ' stops there: ' + u.replay.result);
      if (fs.existsSync(stateFile)) {
        const d = JSON.parse(fs.readFileSync(stateFile, 'utf8'));
        check(u.scene === d.scene && JSON.stringify(u.windows) === JSON.stringify(d.windows) &&
              JSON.stringify(u.player) === JSON.stringify(d.player),
              'md_state() there is the desktop\'s state at that frame (' + u.scene + ', ' + JSON.stringify(u.windows) + ')');
      }
      const canvas = await c.page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return [Module.canvas.width, Module.canvas.height, r.left, r.top, r.width, r.height];
      });
      check(JSON.stringify(canvas) === JSON.stringify([540, 960, 80, 20, 540, 960]),
            'in a 700 x 1000 tab the canvas has the recorded 540 x 960 pixels, centred (' + canvas + ')');
      await c.page.goto(c.url + '?replay=desktop.replay');
      const s = await until('the replay to end', async () => {
        const st = await c.tab.state();
        return st.replay && st.replay.status >= 0 ? st : null;
      }, 90);
      check(s.replay.status === 0 && /^replay matched, \d+ frames$/.test(s.replay.result),
            'the browser plays it back: ' + s.replay.result);
      check(s.windows.includes('PopSetting'), 'and ends where the desktop did, on the settings window (' + s.windows + ')');
      check(await c.tab.shown('notice'), 'the page says how it went: ' + (await c.page.textContent('#noticeText')));
      check(!c.log.some((l) => /may not play back alike/.test(l)), 'no warning about the frame\'s size');
      await c.tab.shot('web-replay.png');
      await c.page.unroute('**/desktop.replay');
      // The next case goes on from the game's title, as played from the stored progress.
      await c.page.goto(c.url);
      await c.tab.waitTitle();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  } },
  { profile: 'laptop', name: 'replay: "Record my games" is a switch that records from the next start', run: async (c) => {
    await c.page.setViewportSize(REPLAY_VIEWPORT);
    const recordNextTime = async (on) => {
      await c.page.click('#replaysLink');
      check(await c.tab.shown('replaysCard'), 'the Replays link opens its card');
      if ((await c.page.isChecked('#recordGames')) !== on) await c.page.click('#recordGames');
      check(!(await c.tab.state()).recording === on, 'switching it changes nothing in this visit');
      await c.page.click('#replaysRestart');
      await c.tab.waitTitle();
    };
    await recordNextTime(true);
    check((await c.tab.state()).recording && (await c.page.isVisible('#download')),
          'switched on, the next start records and offers "Download replay"');
    await recordNextTime(false);
    check(!(await c.tab.state()).recording && !(await c.page.isVisible('#download')), 'switched off, it does not');
  } },
  { profile: 'laptop', name: 'a landscape tab: the 3:4 picture in the middle, bands that take no taps', run: async (c) => {
    await c.page.setViewportSize({ width: 1280, height: 720 });
    await until('the landscape game area', async () =>
      JSON.stringify((await c.tab.state()).gameArea) === JSON.stringify([370, 0, 540, 720]), 10);
    check(!(await c.tab.shown('turn')), 'no turn-your-phone hint on a laptop');
    await sleep(300);
    await c.tab.shot('web-landscape.png');
    const [playX, playY] = await c.tab.toPage(PLAY[0], PLAY[1]);
    await c.page.mouse.click(100, playY);
    await c.page.mouse.click(1180, playY);
    await c.page.touchscreen.tap(200, playY);
    await sleep(500);
    check((await c.tab.state()).scene === 'loading', 'clicks and touches in the bands do nothing');
    await c.page.touchscreen.tap(playX, playY);
    await c.tab.waitScene('map');
    check(true, 'a touch on Play in the landscape tab reaches the map');
  } },
  { profile: 'laptop', name: 'editor: the bot\'s figures are merryden-sim\'s and start again on an edit; Save downloads what merryden-level compiles; Play', run: async (c) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'merryden-editor-'));
    const downloads = [];
    const onDownload = (d) => downloads.push(d);
    c.page.on('download', onDownload);
    try {
      await c.page.setViewportSize(REPLAY_VIEWPORT);
      // The page's Editor link, its card, level 8.
      await c.page.goto(c.url);
      await c.tab.waitTitle();
      await c.page.click('#editorLink');
      await c.page.fill('#editorLevel', '8');
      await c.tab.shot('web-editor-card.png');
      await Promise.all([c.page.waitForURL(/\?editor=8$/), c.page.click('#editorOpen')]);
      await until('the editor to start', () => c.tab.started(), 30);
      const bot = () => c.page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._md_editor_bot())));
      const tap = async (x, y) => {
        const [px, py] = await c.tab.toPage(x, y);
        await c.page.mouse.click(px, py);
        await sleep(100);
      };
      // The editor's buttons, tools and steppers, found by what they say (dx: points to the side).
      const tapText = async (text, dx) => {
        const at = await until('"' + text + '" on the screen', () => c.page.evaluate((t) => {
          const p = Module.allocateUTF8(t);
          const x = Module._md_text_centre(p, 0), y = Module._md_text_centre(p, 1);
          return x >= 0 ? [x, y] : null;
        }, text), 10);
        await tap(at[0] + (dx || 0), at[1]);
      };
      const GAMES = 12;
      // The browser's figures for the first GAMES games against the desktop's for the same level.
      const sameAsSim = async (what, levelFile) => {
        const b = await until(what + ': ' + GAMES + ' bot games', async () => {
          const v = await bot();
          return v.games >= GAMES ? v : null;
        }, 120);
        const sim = tool('merryden-sim', ['--bot', 'greedy', '--runs', String(b.games), '--seed', '1', '--file', levelFile]);
        const want = sim.stdout.trim() ? JSON.stringify(JSON.parse(sim.stdout.trim().split('\n').pop())) : sim.stderr;
        check(JSON.stringify(b.figures) === want, what + ': the browser\'s figures for ' + b.games + ' games are merryden-sim\'s\n  ' +
              JSON.stringify(b.figures) + '\n  ' + want);
      };
      const source = path.join(__dirname, '..', '..', 'levels', 'level_08.txt');
      const compiled = path.join(dir, 'map_8.dat');
      check(tool('merryden-level', ['compile', source, compiled]).status === 0, 'merryden-level compiles level 8');
      await sameAsSim('level 8 as shipped', compiled);
      c.figures.editorBotGames = (await bot()).games;
      await c.tab.shot('web-editor.png');
      // An edit: the hole tool, then row 7 column 0. The games start again on the new level.
      await tapText('hole');
      await tap(40, 395);
      await until('the bot to start again', async () => (await bot()).games < GAMES, 10);
      check(true, 'an edit starts the games again');
      // Save: the source and the compiled level come as downloads.
      await tapText('Save');
      await until('two downloads', async () => downloads.length >= 2, 10);
      const files = {};
      for (const d of downloads.splice(0)) {
        files[d.suggestedFilename()] = path.join(dir, 'saved-' + d.suggestedFilename());
        await d.saveAs(files[d.suggestedFilename()]);
      }
      if (check(files['level_08.txt'] && files['map_8.dat'], 'Save downloads level_08.txt and map_8.dat (' + Object.keys(files) + ')')) {
        const again = path.join(dir, 'again', 'map_8.dat');
        fs.mkdirSync(path.dirname(again));
        check(tool('merryden-level', ['compile', files['level_08.txt'], again]).status === 0 &&
              fs.readFileSync(again).equals(fs.readFileSync(files['map_8.dat'])),
              'the downloaded level file is what merryden-level compiles from the downloaded source');
        await sameAsSim('the edited level', again);
      }
      // A portal from row 1 column 0 into the hole at row 3 column 0: the check fails, and Save
      // downloads nothing.
      await tapText('portal');
      await tap(40, 815);
      await tap(40, 675);
      await until('the bot to wait for a sound level', () => c.page.evaluate(() =>
        Module._md_text_centre(Module.allocateUTF8('The bot waits for a level that passes the check.'), 0) >= 0), 5);
      check(true, 'a portal into a hole fails the check: the bot waits');
      await tapText('Save');
      await sleep(1500);
      check(downloads.length === 0, 'a level that fails the check downloads nothing (' + downloads.length + ')');
      // Undone, the level plays in the level scene.
      await tapText('Undo');
      check((await c.tab.state()).editor, 'the state says the editor is up');
      await tapText('Play');
      await c.tab.waitScene('level');
      check(true, 'Play starts the edited level');
      // Quit from the pause window: back in the editor, as it was left.
      const widget = (name) => until(name, () => c.page.evaluate((n) => {
        const p = Module.allocateUTF8(n);
        const x = Module._md_widget_centre(p, 0), y = Module._md_widget_centre(p, 1);
        return x > 0 ? [x, y] : null;
      }, name), 10);
      // Back to the editor: the back key closes what is open (a card about something new), then
      // pauses; the pause window's Quit asks, and yes leaves the level.
      for (let i = 0; i < 30 && !(await c.tab.state()).editor; i++) {
        const windows = (await c.tab.state()).windows;
        if (windows.includes('PopSetting')) await tap(...(await widget('btQuit')));
        else if (windows.some((w) => /Confirm/.test(w))) await tap(...(await widget('btConfirm')));
        else await c.page.keyboard.press('Escape');
        await sleep(600);
      }
      await until('the editor again', async () => (await c.tab.state()).editor, 20);
      const back = await until('the bot\'s figures in the editor again', async () => {
        const v = await bot();
        return v.figures ? v : null;
      }, 30);
      check(back.figures.mapId === 8, 'quitting the level comes back to the editor, its bot on level 8 again');
    } finally {
      c.page.off('download', onDownload);
      fs.rmSync(dir, { recursive: true, force: true });
    }
  } },
  { profile: 'laptop', name: 'the server sends notices as text and the game compressed', run: async (c) => {
    for (const f of ['LICENSE', 'THIRD_PARTY.md', 'assets/LICENSE']) {
      const r = await fetchRaw(c.url + f);
      check(r.status === 200 && /^text\/plain/.test(r.headers['content-type']), f + ' is text (' + r.headers['content-type'] + ')');
    }
    c.figures.sent = {};
    let plain = 0, sent = 0;
    for (const f of ['index.html', 'merryden.js', 'merryden.wasm', 'merryden.data']) {
      const raw = await fetchRaw(c.url + f);
      const gz = await fetchRaw(c.url + f, { 'Accept-Encoding': 'gzip, br' });
      c.figures.sent[f] = { plain: raw.bytes, gzip: gz.bytes };
      plain += raw.bytes;
      sent += gz.bytes;
      if (f !== 'merryden.data')
        check(gz.headers['content-encoding'] === 'gzip' && gz.bytes < raw.bytes, f + ' goes gzip\'d (' + raw.bytes + ' -> ' + gz.bytes + ' bytes)');
    }
    c.figures.sent.total = { plain, gzip: sent };
    const wasm = await fetchRaw(c.url + 'merryden.wasm', { 'Accept-Encoding': 'gzip' });
    check(wasm.headers['content-type'] === 'application/wasm', 'the wasm has its type');
  } },

  // ---------------------------------------------------------------- phone
  { profile: 'phone', name: 'phone: the title with Play in the middle, a canvas at most twice its CSS size', run: async (c) => {
    await c.page.goto(c.url);
    await c.tab.waitTitle();
    const s = await c.tab.state();
    await c.tab.shot('web-phone-title.png');
    check(near(s.play[0], 195, 1.5), 'Play is centred across the phone (x = ' + s.play[0].toFixed(1) + ' of 390)');
    const canvas = await c.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    c.figures.phoneCanvas = canvas;
    check(canvas[0] <= 2 * 390 + 1 && canvas[1] <= 2 * 844 + 1 && canvas[0] >= 390, 'the canvas is drawn at ' + canvas.join(' x ') + ' (at most twice 390 x 844)');
    await c.page.touchscreen.tap(s.play[0], s.play[1]);
    await c.tab.waitScene('map');
    check(true, 'a tap on Play reaches the map');
    await sleep(1000);
    const f0 = (await c.tab.state()).frames, t0 = Date.now();
    await sleep(2000);
    c.figures.phoneMapFps = Math.round((10 * ((await c.tab.state()).frames - f0) * 1000) / (Date.now() - t0)) / 10;
  } },
  { profile: 'phone', name: 'phone: every window centred and whole', run: async (c) => {
    for (const which of ['start', 'settings', 'help', 'about', 'store']) {
      await c.tab.openWindow(which);
      await sleep(1000);
      const s = await c.tab.state();
      const [vl, vt, vr, vb] = s.visible;
      const p = s.panels[s.panels.length - 1];
      if (!check(!!p, which + ': a window is open')) continue;
      const [l, t, r, b] = p.page;
      check(l >= vl - 0.5 && r <= vr + 0.5 && t >= vt - 0.5 && b <= vb + 0.5,
            which + ' (' + p.layout + ') is whole: [' + p.page.map((v) => v.toFixed(0)) + '] inside [' + s.visible.map((v) => v.toFixed(0)) + ']');
      check(near((l + r) / 2, (vl + vr) / 2, 12), which + ' is centred across (middle at ' + ((l + r) / 2).toFixed(0) + ')');
      if (which === 'start' || which === 'settings') await c.tab.shot('web-phone-' + which + '.png');
      await c.tab.openWindow('close');
      await sleep(500);
    }
  } },
  { profile: 'phone', name: 'phone: the heart spent on starting a level is saved at once', run: async (c) => {
    const before = (await c.tab.state()).player.ap;
    await c.page.evaluate(() => Module._md_open_level(1));
    await until('the heart to be spent', async () => (await c.tab.state()).player.ap === before - 1, 10);
    await sleep(300);
    // Killed, not closed: no page-hide handler runs.
    const cdp = await c.context.newCDPSession(c.page);
    await Promise.race([cdp.send('Page.crash').catch(() => {}), sleep(1000)]);
    const crashed = c.page;
    await c.newTab();
    await crashed.close().catch(() => {});
    await c.page.goto(c.url);
    await c.tab.waitTitle();
    const after = (await c.tab.state()).player.ap;
    check(after === before - 1, 'after the tab is killed 0.3 s into the level the heart stays spent (' + before + ' -> ' + after + ')');
  } },
  { profile: 'phone', name: 'phone: storage deleted or cleared under the game: it lets go, and the next save writes it again', run: async (c) => {
    const hearts = (await c.tab.state()).player.ap;
    const saveNow = async () => {
      await c.page.evaluate(() => { Module._md_page_hidden(); Module._md_page_shown(); });
      await c.tab.synced();
    };
    // Another page of the site deletes the database: that waits until every connection closes.
    const other = await c.context.newPage();
    await other.goto(c.url + 'LICENSE');
    const deleted = await other.evaluate(() => new Promise((resolve) => {
      const req = indexedDB.deleteDatabase('/save');
      req.onsuccess = () => resolve('deleted');
      req.onerror = () => resolve('failed');
      setTimeout(() => resolve('still blocked after 5 s'), 5000);
    }));
    await other.close();
    check(deleted === 'deleted', 'another page can delete the storage while the game runs (' + deleted + ')');
    await saveNow();
    // The site's data cleared (the browser closes the game's connection).
    const cdp = await c.context.newCDPSession(c.page);
    await cdp.send('Storage.clearDataForOrigin', { origin: new URL(c.url).origin, storageTypes: 'indexeddb' });
    await sleep(300);
    await saveNow();
    const failures = await c.page.evaluate(() => Module.mdStorage.failures);
    check(failures === 0 && !(await c.tab.shown('notice')), 'the saves after both went through (' + failures + ' failed)');
    await c.page.reload();
    await c.tab.waitTitle();
    check((await c.tab.state()).player.ap === hearts, 'a reload finds the record the game wrote again');
  } },
  { profile: 'phone', name: 'phone: two tabs, one plays; "Play here" moves the game', run: async (c) => {
    const first = c.tab;
    const hearts = (await first.state()).player.ap;
    const second = new Tab(await c.context.newPage(), 'second tab', c.log);
    await second.page.goto(c.url);
    await until('the other-tab card in the second tab', () => second.shown('otherTab'), 20);
    check(!(await second.started()), 'the second tab waits: the game does not start there');
    await second.page.screenshot({ path: path.join(outDir, 'web-phone-other-tab.png') });
    await second.page.click('#playHere');
    await second.waitTitle();
    check((await second.state()).player.ap === hearts, 'the second tab plays with the first one\'s record');
    await until('the other-tab card in the first tab', () => first.shown('otherTab'), 10);
    const f0 = (await first.state()).frames;
    await sleep(500);
    check((await first.state()).frames === f0, 'the first tab has stopped');
    await second.page.close();
    await first.page.click('#playHere');
    await first.waitTitle();
    check(!(await first.shown('otherTab')), 'back in the first tab once the second is closed');
  } },
  { profile: 'phone', name: 'phone: offline after a first visit, the game still reaches the title', run: async (c) => {
    await until('the service worker to control the page', () => c.page.evaluate(() =>
      navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)), 20);
    await c.context.setOffline(true);
    try {
      await c.page.reload();
      const t0 = Date.now();
      await c.tab.waitTitle();
      c.figures.offlineTitleMs = Date.now() - t0;
      check(true, 'offline, a reload reaches the title');
    } finally {
      await c.context.setOffline(false);
    }
  } },
  { profile: 'phone', name: 'phone: the manifest and the service worker make it installable', run: async (c) => {
    const cdp = await c.context.newCDPSession(c.page);
    const manifest = await cdp.send('Page.getAppManifest');
    check(manifest.errors.length === 0, 'the manifest parses (' + JSON.stringify(manifest.errors) + ')');
    const m = JSON.parse(manifest.data || '{}');
    check(m.name === 'MerryDen' && m.display === 'standalone' && m.orientation === 'portrait' && m.icons.length >= 2,
          'name, standalone display, portrait, icons');
    const inst = await cdp.send('Page.getInstallabilityErrors');
    check(inst.installabilityErrors.length === 0, 'installable (' + JSON.stringify(inst.installabilityErrors) + ')');
    const icon = await fetchRaw(c.url + 'icons/icon-32.png');
    check(icon.status === 200 && icon.headers['content-type'] === 'image/png', 'the favicon is served');
  } },
  { profile: 'phone', name: 'phone: held sideways, a turn-your-phone hint; the game stays playable', run: async (c) => {
    await c.page.setViewportSize({ width: 844, height: 390 });
    await until('the turn hint', () => c.tab.shown('turn'), 5);
    await c.tab.shot('web-phone-sideways.png');
    await c.page.click('#playSideways');
    check(!(await c.tab.shown('turn')), 'the hint goes when asked');
    const s = await c.tab.state();
    await c.page.touchscreen.tap(s.play[0], s.play[1]);
    await c.tab.waitScene('map');
    check(true, 'sideways, a tap on Play still reaches the map');
    await c.page.setViewportSize(PROFILES.phone.viewport);
  } },
  { profile: 'phone', name: 'phone: a full storage is told to the player and loses nothing saved before', run: async (c) => {
    const saved = (await c.tab.state()).player.ap;
    // Chromium reads a site's room for IndexedDB when the site's storage is first used and keeps
    // it while a page uses it: leave the game for a few seconds, shrink the room, come back.
    await c.page.goto(c.url + 'LICENSE');
    await sleep(6000);
    const cdp = await c.context.newCDPSession(c.page);
    const origin = new URL(c.url).origin;
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    try {
      await c.page.goto(c.url);
      await c.tab.waitTitle();
      check((await c.tab.state()).player.ap === saved, 'the stored record reads as before');
      // A heart spent (the game saves it at once), with no room left for the save.
      await c.page.evaluate(() => Module._md_open_level(1));
      await until('the save problem notice', () => c.tab.shown('notice'), 10);
      const text = await c.page.textContent('#noticeText');
      check(/Your progress can't be saved in this browser: .*full/.test(text), 'the player is told: "' + text + '"');
      await c.tab.shot('web-phone-quota.png');
      check((await c.tab.state()).scene === 'level', 'the game goes on');
      await c.tab.synced();
      await c.page.reload();
      await c.tab.waitTitle();
      const s = await c.tab.state();
      const files = await c.page.evaluate(() => FS.readdir('/save'));
      check(s.player.ap === saved && !files.includes('user.xml.broken'), 'the record saved before is whole (' + s.player.ap + ' hearts)');
    } finally {
      await cdp.send('Storage.overrideQuotaForOrigin', { origin });
    }
  } },
];

async function main() {
  const server = await startServer(path.resolve(siteDir));
  const figures = {};
  const log = [];
  const contexts = {};
  const profileDirs = [];
  const open = async (name) => {
    if (contexts[name]) return contexts[name];
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'merryden-chromium-'));
    profileDirs.push(dir);
    const context = await chromium.launchPersistentContext(dir, {
      executablePath: process.env.MERRYDEN_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      ...PROFILES[name],
      // Playwright's default lets pages play sound without a gesture; a player's browser does not.
      ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'],
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--autoplay-policy=user-gesture-required'],
    });
    const c = { context, url: server.url, figures, log };
    c.newTab = async () => {
      c.page = await context.newPage();
      c.tab = new Tab(c.page, name, log);
    };
    c.page = context.pages()[0] || (await context.newPage());
    c.tab = new Tab(c.page, name, log);
    contexts[name] = c;
    return c;
  };

  const started = Date.now();
  // MERRYDEN_WEB_CASES=REGEX runs only the cases whose names match (while working on one).
  const only = process.env.MERRYDEN_WEB_CASES ? new RegExp(process.env.MERRYDEN_WEB_CASES) : null;
  for (const test of CASES) {
    if (only && !only.test(test.name)) continue;
    console.log('--- ' + test.profile + ': ' + test.name);
    try {
      await test.run(await open(test.profile));
    } catch (e) {
      check(false, test.name + ': ' + e.message);
    }
  }
  figures.testSeconds = Math.round((Date.now() - started) / 1000);

  fs.writeFileSync(path.join(outDir, 'web-figures.json'), JSON.stringify(figures, null, 2) + '\n');
  fs.writeFileSync(path.join(outDir, 'web-console.log'), log.join('\n') + '\n');
  console.log('figures: ' + JSON.stringify(figures));
  for (const c of Object.values(contexts)) await c.context.close().catch(() => {});
  server.stop();
  for (const dir of profileDirs) fs.rmSync(dir, { recursive: true, force: true });
  if (failures) {
    console.log(failures + ' check(s) failed; the pages said:\n' + log.slice(-60).join('\n'));
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
