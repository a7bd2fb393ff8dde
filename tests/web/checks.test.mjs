// The web build against the native one, on the checks page (tests/web/checks): the GL device on WebGL2
// (SwiftShader) paints the CPU device's frame within a few levels; the browser's MP3 decoding through our own
// sound system mixes what libmpg123's does; the live output (an AudioWorklet fed through a SharedArrayBuffer
// ring) plays nothing before the click and then keeps up without running dry.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { evaluateAsPage, launchBrowser, openPage, until } from './browser.mjs';
import { comparePictures, compareSamples, writePng } from './compare.mjs';
import { nativeBuild, outputFolder, webBuild } from './paths.mjs';
import { fixtureData, stageProduction } from './production.mjs';
import { serve } from '../../web/serve.mjs';

const mixFrames = 44100 * 4;
let browser, server, page, reference;

before(async () => {
  const production = stageProduction('checks-fixture', fixtureData);
  reference = path.join(outputFolder, 'checks-native');
  mkdirSync(reference, { recursive: true });
  execFileSync(path.join(nativeBuild, 'tests/web_check_reference'), [production, reference, String(mixFrames)],
               { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' } });
  let url;
  ({ server, url } = await serve({ root: path.join(webBuild, 'checks'), mounts: { '/fixture': production } }));
  browser = await launchBrowser();
  page = await openPage(browser, `${url}checks.html?data=/fixture/`);
  await page.waitForFunction(() => window.checks, { timeout: 120_000 });
  const error = await page.evaluate(() => window.checks.error);
  assert.equal(error, undefined, `the checks page did not start: ${error}\n${page.consoleLines.join('\n')}`);
});

after(async () => {
  await browser?.close();
  server?.close();
});

const fromBase64 = (text) => new Uint8Array(Buffer.from(text, 'base64'));
const native = (name) => new Uint8Array(readFileSync(path.join(reference, name)));

// What the viewer sees (the back buffer) within 8 levels everywhere. The canvas holds the stamps as they were
// rasterised: where a stamp's edge passes through a pixel's centre, SwiftShader and the stamp core may decide
// coverage differently, so a handful of its pixels may differ by more (faint ones: they are the edges of the
// smallest stamps, and the composite then halves them).
test('the GL device on WebGL2 paints what the native CPU device paints, within 8 levels', async (t) => {
  const result = await page.evaluate(() => window.checks.paint());
  assert.equal(result.refused, 0, `device calls refused\n${page.consoleLines.join('\n')}`);
  const canvas = fromBase64(result.canvas), back = fromBase64(result.back);
  mkdirSync(path.join(outputFolder, 'checks-web'), { recursive: true });
  writeFileSync(path.join(outputFolder, 'checks-web/canvas.bgra'), canvas);
  writeFileSync(path.join(outputFolder, 'checks-web/back.bgra'), back);
  writePng(path.join(outputFolder, 'checks-web-back.png'), back, 1024, 768);
  writePng(path.join(outputFolder, 'checks-native-back.png'), native('back.bgra'), 1024, 768);
  const pictures = [['canvas', canvas, native('canvas.bgra'), 16], ['back buffer', back, native('back.bgra'), 0]];
  for (const [name, web, cpu, allowedBeyond] of pictures) {
    const d = comparePictures(web, cpu);
    t.diagnostic(`${name}: largest difference ${d.largest} levels, PSNR ${d.psnr.toFixed(1)} dB, ` +
                 `${d.differing} pixels differ, ${d.beyond} by more than 8 levels`);
    assert.ok(d.beyond <= allowedBeyond, `${name}: ${d.beyond} pixels differ by more than 8 levels`);
    assert.ok(d.largest <= 16, `${name}: largest difference ${d.largest} levels`);
    assert.ok(d.psnr >= 45, `${name}: PSNR ${d.psnr.toFixed(1)} dB`);
  }
  // Something was painted: most of the canvas has alpha.
  let painted = 0;
  for (let i = 3; i < canvas.length; i += 4) painted += canvas[i] !== 0;
  assert.ok(painted > (512 * 256) / 3, `only ${painted} canvas pixels painted`);
});

test('the browser-decoded sounds mix as the natively decoded ones do', async (t) => {
  const result = await page.evaluate((frames) => window.checks.mix(frames), mixFrames);
  assert.equal(result.result, 0, page.consoleLines.join('\n'));
  const web = new Float32Array(fromBase64(result.mix).buffer);
  const cpu = new Float32Array(native('mix.f32').buffer);
  assert.equal(web.length, mixFrames * 2);
  const d = compareSamples(web, cpu);
  let peak = 0;
  for (const s of cpu) peak = Math.max(peak, Math.abs(s));
  t.diagnostic(`mix of ${mixFrames} frames: largest difference ${d.largest.toExponential(2)}, ` +
               `rms ${d.rms.toExponential(2)} (peak ${peak.toFixed(3)})`);
  assert.ok(peak > 0.05, 'the mix is silent');
  assert.ok(d.largest < 1e-3, `largest difference ${d.largest}`);
});

test('the live output plays nothing before the click, then keeps its ring ahead', async (t) => {
  // A page of its own: the other tests' evaluations count as gestures, and a page remembers having had one.
  const live = await browser.newPage();
  live.consoleLines = [];
  live.on('console', (message) => live.consoleLines.push(message.text()));
  await live.goto(page.url(), { waitUntil: 'load' });
  const session = await live.createCDPSession();
  await until(() => evaluateAsPage(session, '!!window.checks'), 'the checks page');
  assert.equal(await evaluateAsPage(session, "window.checks.live('henki.mp3')"), 0, live.consoleLines.join('\n'));
  await until(() => evaluateAsPage(session, 'window.checks.audio()?.worklet'), 'the audio worklet');
  await new Promise((resolve) => setTimeout(resolve, 300));
  const waiting = await evaluateAsPage(session, 'window.checks.audio()');
  assert.equal(waiting.state, 'suspended', 'audio started without a gesture');
  assert.equal(waiting.read, 0, 'frames were played before the click');
  assert.ok(waiting.written >= 4096, `the ring was not filled ahead (${waiting.written} frames)`);

  await live.click('#start');
  await until(() => evaluateAsPage(session, "window.checks.audio().state === 'running'"), 'the audio to start');
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const playing = await evaluateAsPage(session, 'window.checks.audio()');
  const seconds = (Date.now() - started) / 1000;
  await evaluateAsPage(session, 'window.checks.liveStop()');
  await live.close();
  t.diagnostic(`after ${seconds.toFixed(2)} s: ${playing.read} frames played, ${playing.dry} dry, ` +
               `${playing.written - playing.read} buffered`);
  assert.ok(playing.read > 44100 * seconds * 0.8, `only ${playing.read} frames played in ${seconds} s`);
  assert.ok(playing.written - playing.read <= 4096 + 1024, 'the ring ran too far ahead');
  assert.equal(playing.dry, 0, 'the ring ran dry');
});
