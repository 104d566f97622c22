// The web build as a player meets it: the page loads, a tap starts it, touches reach the game,
// the rifle fires, what was saved survives a reload, and the canvas shows a picture. Run after
// scripts/web.sh has written build/web/site (scripts/web-test.sh does both).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';
import { launch, openPage, waitInteractive, touch, tap, traceOf } from './browser.mjs';
import { decodePng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.LONGSHOT_SITE || path.resolve(here, '../../build/web/site');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let server, browser;
before(async () => { server = await serve(site); browser = await launch(); });
after(async () => { await browser?.close(); await server?.close(); });

/// Waits until `predicate` holds for the trace, reading it again every 100 ms.
async function waitForTrace(page, predicate, what, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const lines = await traceOf(page);
    if (predicate(lines)) return lines;
    if (Date.now() > end) assert.fail(`the trace never showed ${what}; it ends with ${JSON.stringify(lines.slice(-5))}`);
    await sleep(100);
  }
}

async function startPlaying(page, cdp) {
  await waitInteractive(page);
  assert.equal(await page.isVisible('#tap'), true, 'the page asks for a tap before play');
  await tap(cdp, 480, 270);
  await page.waitForSelector('#tap', { state: 'hidden' });
  // The first press in the game dismisses its main menu and starts the level.
  await sleep(200);
  await tap(cdp, 300, 300);
  return waitForTrace(page, (l) => l.some((e) => e.event === 'analytics' && e.name === 'level_start'), 'a level start');
}

function levelCount(lines) {
  const start = lines.find((e) => e.event === 'analytics' && e.name === 'level_start');
  return start.params.find(([key]) => key === 'level_count')[1];
}

test('touch plays the game, the rifle fires, progress survives a reload, the canvas shows the level', async () => {
  const { context, page, cdp, messages } = await openPage(browser, server.url + '?trace=1&seed=1&fullscreen=0');
  try {
    const first = await startPlaying(page, cdp);
    assert.equal(levelCount(first), 1, 'a fresh browser has played no game before');

    // Hold the fire button: the scope comes up; lift the finger: the rifle fires.
    const fire = await page.evaluate(() => window.longshot.pointOf('Screens/Hud/FireButton'));
    assert.ok(fire, 'the HUD has its fire button');
    await touch(cdp, 'touchStart', fire.x, fire.y, 1);
    await waitForTrace(page, (l) => l.some((e) => e.event === 'gun_state' && e.state === 'Zoomed'), 'the scope up (Zoomed)');
    await touch(cdp, 'touchEnd', fire.x, fire.y, 1);
    // After the shot the scope comes down (or the rifle reloads): the gun leaves Zoomed.
    const afterShot = (l) => {
      const shot = l.findIndex((e) => e.event === 'shot');
      return shot >= 0 && l.slice(shot).some((e) => e.event === 'gun_state' && e.state !== 'Zoomed');
    };
    const lines = await waitForTrace(page, afterShot, 'a shot and the scope coming down');
    const states = lines.filter((e) => e.event === 'gun_state').map((e) => e.state);
    for (const state of ['Idle', 'ZoomingIn', 'Zoomed']) {
      assert.ok(states.includes(state), `the gun went through ${state} (it went ${states.join(', ')})`);
    }
    const zoomed = lines.findIndex((e) => e.event === 'gun_state' && e.state === 'Zoomed');
    assert.ok(zoomed < lines.findIndex((e) => e.event === 'shot'), 'the rifle fires from the scope, after Zoomed');

    // A picture, not a blank canvas: many colours and real contrast.
    const shot = decodePng(await page.screenshot({ type: 'png' }));
    const colours = new Set();
    let sum = 0, sumSq = 0;
    const n = shot.width * shot.height;
    for (let i = 0; i < n; ++i) {
      const o = i * shot.channels;
      const r = shot.pixels[o], g = shot.pixels[o + 1], b = shot.pixels[o + 2];
      colours.add((r << 16) | (g << 8) | b);
      const luma = 0.299 * r + 0.587 * g + 0.114 * b;
      sum += luma; sumSq += luma * luma;
    }
    const spread = Math.sqrt(sumSq / n - (sum / n) ** 2);
    assert.ok(colours.size > 500, `the canvas shows ${colours.size} colours`);
    assert.ok(spread > 15, `the canvas's brightness varies (standard deviation ${spread.toFixed(1)})`);

    // The canvas follows the page's size (a phone turned, a window resized) at its pixel ratio.
    await page.setViewportSize({ width: 800, height: 450 });
    await page.waitForFunction(() => {
      const c = document.getElementById('canvas');
      return c.width === Math.round(c.clientWidth * window.devicePixelRatio) && c.clientWidth === 800;
    }, null, { timeout: 10000 });

    // What was saved (the count of games played) is in the browser's store once written out.
    await page.evaluate(() => window.longshot.persist());
    await page.waitForFunction(() => !window.longshot.persisting());
    await page.reload();
    const second = await startPlaying(page, cdp);
    assert.equal(levelCount(second), 2, 'after a reload the game counts the game played before it');

    const errors = messages.filter((m) => m.type === 'error' || m.type === 'pageerror');
    assert.deepEqual(errors, [], 'nothing went wrong on the console');
  } finally {
    await context.close();
  }
});
