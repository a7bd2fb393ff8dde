// Debian's Chromium, headless, driven through puppeteer-core: how every browser test starts its browser.
//
// The flags: no sandbox (the tests run as root in CI), WebGL2 on SwiftShader (there is no GPU: Chromium's own
// CPU renderer, which it offers only when asked), audio without a sound card, and nothing that reaches out to the
// network (updates, sync, field trials, first-run pages): this machine's network is closed and Chromium would
// otherwise fill its log with refused connections. Each launch gets a fresh, empty profile that is removed again.

import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const chromiumPath = process.env.TESSARY_CHROMIUM ?? '/usr/bin/chromium';

export const chromiumFlags = [
  '--no-sandbox',
  '--enable-unsafe-swiftshader',
  '--use-angle=swiftshader',
  '--ignore-gpu-blocklist',
  '--autoplay-policy=user-gesture-required',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-default-apps',
  '--disable-extensions',
  '--disable-field-trial-config',
  '--disable-domain-reliability',
  '--no-first-run',
  '--no-default-browser-check',
  '--mute-audio',
];

// A launched browser; close() ends it and removes its profile. `protocolTimeout` bounds each call into a page
// (a benchmark's long synchronous run needs more than the tests).
export async function launchBrowser({ width = 1024, height = 768, protocolTimeout = 300_000 } = {}) {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'tessary-chromium-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromiumPath,
      headless: true,
      args: [...chromiumFlags, `--user-data-dir=${profile}`, `--window-size=${width},${height}`],
      defaultViewport: { width, height },
      timeout: 60_000,
      protocolTimeout,
    });
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw new Error(`cannot start ${chromiumPath} headless: ${error.message}`);
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// Opens `url` in a new page and collects its console lines and uncaught errors (page.consoleLines,
// page.pageErrors), so that a test can show them when it fails.
export async function openPage(browser, url, { timeout = 60_000 } = {}) {
  const page = await browser.newPage();
  page.consoleLines = [];
  page.pageErrors = [];
  page.on('console', (message) => page.consoleLines.push(message.text()));
  page.on('pageerror', (error) => page.pageErrors.push(String(error)));
  await page.goto(url, { waitUntil: 'load', timeout });
  return page;
}

// Evaluates `expression` in the page of `session` (a CDP session) as the page's own script would, without the
// user gesture that puppeteer's evaluate lends (a gesture would let audio start by itself, and a page remembers
// having had one).
export async function evaluateAsPage(session, expression) {
  const { result, exceptionDetails } = await session.send('Runtime.evaluate',
    { expression, returnByValue: true, awaitPromise: true, userGesture: false });
  if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
  return result.value;
}

// Resolves once `condition()` (async) is true, polling every 50 ms; throws after `timeout` ms naming `what`.
export async function until(condition, what, timeout = 30_000) {
  for (const end = Date.now() + timeout; Date.now() < end; await new Promise((r) => setTimeout(r, 50)))
    if (await condition()) return;
  throw new Error(`timed out waiting for ${what}`);
}
