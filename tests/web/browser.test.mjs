// The browser itself can do what the web player needs: WebGL2 on SwiftShader, MP3 decoding, offline audio
// rendering, audio worklets, and SharedArrayBuffer behind our server's isolation headers; and a screenshot of
// the page shows the drawn quad.

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, openPage } from './browser.mjs';
import { outputFolder, repositoryRoot } from './paths.mjs';
import { serve } from '../../web/serve.mjs';

let browser, server, url;

before(async () => {
  ({ server, url } = await serve({
    root: path.join(repositoryRoot, 'tests/web/pages'),
    mounts: { '/fixtures': path.join(repositoryRoot, 'tests/fixtures') },
  }));
  browser = await launchBrowser({ width: 400, height: 200 });
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('headless Chromium draws WebGL2, decodes MP3, renders offline audio and is cross-origin isolated', async () => {
  const page = await openPage(browser, `${url}browser-check.html?mp3=/fixtures/Data/exp.mp3`);
  await page.waitForFunction(() => window.checkResults, { timeout: 60_000 });
  const r = await page.evaluate(() => window.checkResults);
  const context = `\nresults: ${JSON.stringify(r)}\nconsole: ${page.consoleLines.join('\n')}\nerrors: ${page.pageErrors}`;
  assert.equal(r.error, undefined, context);
  assert.ok(r.webgl2, 'no WebGL2 context' + context);
  assert.match(r.renderer, /SwiftShader/i, context);
  // The corner pixel's centre lies half a pixel inside the quad: red, give or take a level of the others.
  assert.ok(r.topLeft[0] >= 253 && r.topLeft[1] <= 2 && r.topLeft[2] <= 2, 'the BGRA colour in order' + context);
  assert.ok(r.crossOriginIsolated && r.sharedArrayBuffer, 'the isolation headers did not take' + context);
  assert.equal(r.decoded.rate, 44100, context);
  assert.ok(r.decoded.frames > 1000, context);
  assert.equal(r.offline.frames, r.decoded.frames, context);
  assert.ok(r.offline.sourcePeak > 0.01, 'the decoded sound is silent' + context);
  assert.ok(Math.abs(r.offline.peak - r.offline.sourcePeak * 0.5) < 1e-4, 'the gain of 0.5 was not applied' + context);
  assert.ok(r.audioWorklet, context);

  mkdirSync(outputFolder, { recursive: true });
  const png = await page.screenshot({ type: 'png' });
  writeFileSync(path.join(outputFolder, 'browser-check.png'), png);
  // The top-left of the canvas is the quad's red corner, as the browser composited the page.
  const pixel = await page.evaluate(async (data) => {
    const image = await createImageBitmap(new Blob([new Uint8Array(data)], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context2d = canvas.getContext('2d');
    context2d.drawImage(image, 0, 0);
    return Array.from(context2d.getImageData(2, 2, 1, 1).data);
  }, Array.from(png));
  assert.ok(pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60, `screenshot's top-left is ${pixel}`);
});
