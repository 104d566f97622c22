// Starts the machine's own Chromium (Debian's package, found on PATH or named by
// LONGSHOT_CHROMIUM) through playwright-core, which downloads no browser of its own, and opens
// the built site in a touch-screen page.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';

export function findChromium() {
  const named = process.env.LONGSHOT_CHROMIUM;
  if (named) return named;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium package or set LONGSHOT_CHROMIUM');
}

/// `unlimitedFrames`: frames as fast as the page can draw them, not the display's 60 (for figures).
export async function launch({ unlimitedFrames = false } = {}) {
  const extra = unlimitedFrames ? ['--disable-frame-rate-limit', '--disable-gpu-vsync'] : [];
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      // WebGL 2 without a GPU: SwiftShader, the software renderer Chromium ships.
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
      // This machine reaches no network beyond the page on 127.0.0.1.
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required',
      ...extra,
    ],
  });
}

/// A page the size of a landscape phone's CSS viewport, with touch.
export async function openPage(browser, url, { width = 960, height = 540, scale = 1 } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale, hasTouch: true });
  const page = await context.newPage();
  const messages = [];
  page.on('console', (m) => messages.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => messages.push({ type: 'pageerror', text: String(e) }));
  await page.goto(url);
  const cdp = await context.newCDPSession(page);
  return { context, page, cdp, messages };
}

/// Waits until the game shows its level (the page's loading panel is gone).
export async function waitInteractive(page, timeout = 90000) {
  await page.waitForFunction(() => window.longshot && window.longshot.state.interactiveAt !== null, null, { timeout });
  return page.evaluate(() => window.longshot.state.interactiveAt);
}

/// Touch events through the DevTools protocol: they reach the game as a finger would.
export async function touch(cdp, type, x, y, id = 0) {
  const touchPoints = type === 'touchEnd' ? [] : [{ x, y, id, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
}

export async function tap(cdp, x, y, id = 0) {
  await touch(cdp, 'touchStart', x, y, id);
  await touch(cdp, 'touchEnd', x, y, id);
}

/// The game's trace lines, parsed.
export async function traceOf(page) {
  const text = await page.evaluate(() => window.longshot.readTrace());
  return text.split('\n').filter((l) => l.trim() !== '').map((l) => JSON.parse(l));
}
