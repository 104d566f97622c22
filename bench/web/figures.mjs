// Figures of the web build, for the README (run through bench/web/figures.sh):
//   - what a player downloads: each file of build/web/site, raw and gzip;
//   - time from navigation to the first interactive frame (the level in view) in headless
//     Chromium, over several fresh loads;
//   - frames a second of level 10 (its main menu, the scope down) at 1280x720 in headless
//     Chromium (SwiftShader's WebGL 2) against the desktop build on Mesa's software GL in an
//     X server of its own: the same content, saved progress and size, measured in one run.
// Usage: node bench/web/figures.mjs [--native PATH] [--loads N] [--seconds S] [--render-scale S|auto]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { serve } from '../../tests/web/serve.mjs';
import { launch, openPage, waitInteractive } from '../../tests/web/browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(root, 'build/web/site');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const native = option('--native', path.join(root, 'build/release/app/longshot'));
const loads = Number(option('--loads', '5'));
const seconds = Number(option('--seconds', '10'));
// The 3D view's render scale in both builds: 1 (the same pixels on both sides) unless asked.
const scale = option('--render-scale', '1');
const Width = 1280, Height = 720;
const LevelTen = 9;  // the saved level index of the tenth level
const save = JSON.stringify({ coins: 4880, currentLevel: LevelTen, currentWeapon: 1, nextWeaponProgress: 0, unlockedWeapons: [1] });
const median = (values) => { const s = [...values].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// --- Sizes ---------------------------------------------------------------------------------
console.log('download                 bytes        gzip');
let total = 0, totalGz = 0;
for (const file of ['index.html', 'shell.js', 'shell.css', 'icon.svg', 'longshot.js', 'longshot.wasm', 'longshot.data']) {
  const bytes = fs.readFileSync(path.join(site, file));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  total += bytes.length; totalGz += gz;
  console.log(`  ${file.padEnd(16)} ${String(bytes.length).padStart(10)}  ${String(gz).padStart(10)}`);
}
console.log(`  ${'all'.padEnd(16)} ${String(total).padStart(10)}  ${String(totalGz).padStart(10)}`);

const server = await serve(site);
// Loads are timed in a browser as a player has it; frame rates in one that is not held to the
// display's 60 a second.
const browser = await launch();
const unpaced = await launch({ unlimitedFrames: true });
try {
  // --- Navigation to the first interactive frame -------------------------------------------
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const { context, page } = await openPage(browser, server.url + '?tap=0', { width: Width, height: Height });
    times.push(await waitInteractive(page));
    await context.close();
  }
  console.log(`first interactive frame: median ${median(times).toFixed(0)} ms after navigation ` +
              `(${times.map((t) => t.toFixed(0)).join(', ')} ms over ${loads} fresh loads)`);

  // --- Level 10 in the browser, at the render scale asked for --------------------------------
  const { context, page } = await openPage(unpaced, server.url + `?tap=0&render-scale=${scale}`, { width: Width, height: Height });
  await waitInteractive(page);
  await page.evaluate((text) => window.longshot.writeData('saves/dataSaveName.json', text), save);
  await page.waitForFunction(() => !window.longshot.persisting());
  await page.reload();
  await waitInteractive(page);
  await new Promise((r) => setTimeout(r, 1000));
  const browserFps = await page.evaluate((s) => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const tick = () => {
      ++frames;
      if (performance.now() - start < s * 1000) requestAnimationFrame(tick);
      else resolve(frames / ((performance.now() - start) / 1000));
    };
    requestAnimationFrame(tick);
  }), seconds);
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  await context.close();

  // --- Level 10 on the desktop ---------------------------------------------------------------
  let nativeFps = null;
  if (fs.existsSync(native)) {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'longshot-figures-'));
    fs.mkdirSync(path.join(data, 'saves'));
    fs.writeFileSync(path.join(data, 'saves/dataSaveName.json'), save);
    const frames = Math.max(60, Math.round(seconds * 60));
    const run = spawnSync('xvfb-run', ['-a', '-s', `-screen 0 ${Width}x${Height}x24`, native, '--window', `${Width}x${Height}`,
      '--unpaced', '--render-scale', scale, '--frames', String(frames), '--data-dir', data, '--content', path.join(root, 'content')],
      { encoding: 'utf8', env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1', SDL_AUDIODRIVER: 'dummy' } });
    const line = /\((\d+) with the level in view in ([\d.]+) s/.exec(run.stderr || '');
    if (line) nativeFps = Number(line[1]) / Number(line[2]);
    else console.log('the desktop run gave no frame rate:\n' + (run.stderr || run.error));
    fs.rmSync(data, { recursive: true, force: true });
  } else {
    console.log(`no desktop build at ${native}: build the release preset for the comparison`);
  }
  console.log(`level 10 at ${Width}x${Height} (canvas ${canvas.join('x')}, render scale ${scale}): ${browserFps.toFixed(1)} frames a second in ` +
              `headless Chromium` + (nativeFps ? `, ${nativeFps.toFixed(1)} on the desktop build (software GL); ` +
              `browser / desktop ${(browserFps / nativeFps).toFixed(2)}` : ''));
} finally {
  await unpaced.close();
  await browser.close();
  await server.close();
}
