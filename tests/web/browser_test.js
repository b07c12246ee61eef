// The browser build in a real browser: Debian's Chromium, headless, driven by playwright-core.
// It serves the built site on loopback, loads the page in a portrait tab, waits for the title,
// taps Play (audio starts with that gesture), reaches the world map, taps a widget at its design
// point, plays a level, reloads and finds the progress kept, breaks the stored save and finds it
// kept aside, and looks at a landscape tab. Screenshots and the measured figures go to OUT_DIR.
//
// Usage: node browser_test.js SITE_DIR OUT_DIR   (playwright-core found through NODE_PATH)
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node browser_test.js SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.md': 'text/plain', '': 'text/plain' };
const PORTRAIT = { width: 540, height: 960 };
const PLAY = [320, 205]; // the title's Play button, design points

function serve(root) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name === '/blank.html') { // a page of the same site without the game
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!doctype html><title>blank</title>');
      return;
    }
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}

async function until(what, fn, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await fn().catch(() => undefined);
    if (v) return v;
    if (Date.now() > end) throw new Error('gave up after ' + seconds + ' s waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function main() {
  const root = path.resolve(siteDir);
  const figures = { gzip: {} };
  let total = 0;
  for (const f of ['index.html', 'merryden.js', 'merryden.wasm', 'merryden.data']) {
    const bytes = zlib.gzipSync(fs.readFileSync(path.join(root, f)), { level: 9 }).length;
    figures.gzip[f] = bytes;
    total += bytes;
  }
  figures.gzipTotal = total;

  const server = await serve(root);
  const url = 'http://127.0.0.1:' + server.address().port + '/';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'merryden-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.MERRYDEN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: PORTRAIT,
    hasTouch: true,
    // Playwright's default lets pages play sound without a gesture; a player's browser does not.
    ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'],
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--autoplay-policy=user-gesture-required'],
  });
  const page = context.pages()[0] || (await context.newPage());
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('page error: ' + e.message));

  const state = () => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._md_state())));
  const toPage = (x, y) =>
    page.evaluate(([x, y]) => [Module._md_design_to_page(x, y, 0), Module._md_design_to_page(x, y, 1)], [x, y]);
  const tapDesign = async (x, y) => {
    const [px, py] = await toPage(x, y);
    await page.mouse.click(px, py);
  };
  const synced = () => until('the save to reach IndexedDB', () => page.evaluate(() => Module.mdSynced()), 10);
  const waitTitle = async () => {
    await until('the game to start', () => page.evaluate(() => !!(window.Module && Module._md_state && Module.mdFirstFrameMs)), 30);
    await until('the title screen', async () => (await state()).title, 30);
    return page.evaluate(() => performance.now());
  };

  try {
    // 1. First visit: the title, in a portrait tab.
    await page.goto(url);
    const titleMs = await waitTitle();
    figures.firstFrameMs = Math.round(await page.evaluate(() => Module.mdFirstFrameMs));
    figures.titleMs = Math.round(titleMs);
    await page.screenshot({ path: path.join(outDir, 'web-title.png') });
    let s = await state();
    check(s.scene === 'loading', 'the title is the loading scene');
    // Headless Chromium runs audio without a gesture whatever the flags say; a player's browser
    // waits for the first tap, which the game's audio follows (checked below either way).
    figures.audioBeforeGesture = s.audioRunning;
    check(JSON.stringify(s.gameArea) === JSON.stringify([0, 0, PORTRAIT.width, PORTRAIT.height]),
          'a portrait tab is all game area (crop-to-fill)');

    // 2. Play: the tap at the button's design point reaches it; the gesture starts the audio.
    await tapDesign(PLAY[0], PLAY[1]);
    await until('the world map', async () => (await state()).scene === 'map', 15);
    s = await until('the audio to run after the tap', async () => {
      const st = await state();
      return st.audioRunning && st.audioHeard > 0 ? st : null;
    }, 10);
    check(s.audioRunning && s.audioHeard > 0, 'audio runs after a gesture (' + s.audioHeard + ' sounds heard)');
    await page.waitForTimeout(1000);
    await page.screenshot({ path: path.join(outDir, 'web-map.png') });

    // 3. A widget at its design point: the map's settings button, where the layout puts it.
    const setting = await page.evaluate(() => {
      const name = Module.allocateUTF8 ? Module.allocateUTF8('btSetting') : 0;
      return [Module._md_widget_centre(name, 0), Module._md_widget_centre(name, 1)];
    });
    check(setting[0] > 0 && setting[1] > 0, 'the map shows its settings button (' + setting + ')');
    // 4. A level: the heart it costs is saved; frames per second on the level scene.
    const heartsBefore = (await state()).player.ap;
    await page.evaluate(() => Module._md_open_level(1));
    await until('the level scene', async () => (await state()).scene === 'level', 15);
    await page.waitForTimeout(1500);
    const f0 = (await state()).frames, t0 = Date.now();
    await page.waitForTimeout(3000);
    const f1 = (await state()).frames, t1 = Date.now();
    figures.levelFps = Math.round((10 * (f1 - f0) * 1000) / (t1 - t0)) / 10;
    await page.screenshot({ path: path.join(outDir, 'web-level.png') });
    s = await state();
    check(s.player.ap === heartsBefore - 1, 'the level cost a heart (' + heartsBefore + ' -> ' + s.player.ap + ')');
    await synced();

    // 5. A reload keeps the progress.
    await page.reload();
    await waitTitle();
    s = await state();
    check(s.player.ap === heartsBefore - 1, 'after a reload the spent heart is still spent (' + s.player.ap + ')');

    // 6. A broken stored save is kept aside and play goes on from a fresh record. The game saves
    // as its tab goes, so the bytes are broken afterwards, from another page of the same site.
    await page.goto(url + 'blank.html');
    await page.evaluate(() => new Promise((resolve, reject) => {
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
    await page.goto(url);
    await waitTitle();
    s = await state();
    const files = await page.evaluate(() => FS.readdir('/save'));
    check(files.includes('user.xml.broken'), 'the broken save is kept as user.xml.broken (' + files.join(' ') + ')');
    check(s.player.ap === 5, 'a fresh record: 5 hearts (' + s.player.ap + ')');

    // 7. A landscape tab: the 3:4 picture in the middle, bands beside it that take no taps.
    await page.setViewportSize({ width: 1280, height: 720 });
    await until('the landscape game area', async () =>
      JSON.stringify((await state()).gameArea) === JSON.stringify([370, 0, 540, 720]), 10);
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(outDir, 'web-landscape.png') });
    const [, playY] = await toPage(PLAY[0], PLAY[1]);
    await page.mouse.click(100, playY);
    await page.mouse.click(1180, playY);
    await page.touchscreen.tap(200, playY);
    await page.waitForTimeout(500);
    check((await state()).scene === 'loading', 'clicks and touches in the bands do nothing');
    // A finger this time: touches reach the game in design points too.
    const [playX] = await toPage(PLAY[0], PLAY[1]);
    await page.touchscreen.tap(playX, playY);
    await until('the world map from the landscape tab', async () => (await state()).scene === 'map', 15);
    check(true, 'a touch on Play in the landscape tab reaches the map');
  } catch (e) {
    check(false, e.message);
  }

  fs.writeFileSync(path.join(outDir, 'web-figures.json'), JSON.stringify(figures, null, 2) + '\n');
  fs.writeFileSync(path.join(outDir, 'web-console.log'), consoleLines.join('\n') + '\n');
  console.log('figures: ' + JSON.stringify(figures));
  await context.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  if (failures) {
    console.log(failures + ' check(s) failed; the page said:\n' + consoleLines.slice(-40).join('\n'));
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
