// The web player (build-web/player) in headless Chromium against the native player, on the fixture production:
//   - its test mode (?fps=60) prints the scene summary that `tessary --fps 60` prints over the same Data;
//   - the last frame of every scene, read back from the page, is the native CPU device's within 8 levels but
//     for a few values (see below), and the page shows exactly that frame (a screenshot of the title scene's
//     last frame, kept in the output folder for the README);
//   - the page's mix (our mixer, rendered offline frame by frame) is the native offline mix: the same length,
//     the 550 Hz cue at the second sequence's first frame, the background loop's seams without a jump;
//   - before the start click nothing plays and the first frame holds; the click starts both; F toggles
//     fullscreen; the close button and Escape end the run;
//   - a missing picture shows a report naming the file and ends the run as natively; so do a bad parameter in
//     the page's address and a production the page cannot find.
//
// One virtual-clock run of the whole fixture production serves the first three (it is the long part: a few
// minutes on SwiftShader), holding once at the title scene's last frame for the screenshot.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { evaluateAsPage, launchBrowser, openPage, until } from './browser.mjs';
import { comparePictures, compareSamples, readPng, writePng } from './compare.mjs';
import { nativeBuild, outputFolder, webBuild } from './paths.mjs';
import { fixtureData, stageProduction } from './production.mjs';
import { serve } from '../../web/serve.mjs';

const fps = 60;
const sampleRate = 44100;
const startupFrames = 3;  // presented before the demo's first frame (demo/PlayerSession.h)
const firstAudioFrame = (frame) => Math.floor((frame * sampleRate) / fps);
const runTimeout = 15 * 60_000;

const nativeEnvironment = { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' };
const run = promisify(execFile);
// Runs a native program; resolves to { code, stdout, stderr } whatever its exit code.
async function runNative(program, args) {
  try {
    const { stdout, stderr } = await run(program, args, { env: nativeEnvironment, maxBuffer: 1 << 24 });
    return { code: 0, stdout, stderr };
  } catch (error) {
    if (typeof error.code !== 'number') throw error;
    return { code: error.code, stdout: error.stdout, stderr: error.stderr };
  }
}

const summaryOf = (text) => text.split('\n').filter((l) => /^(scene |total frames )/.test(l)).join('\n');

let browser, server, url, production, missing;

before(async () => {
  production = stageProduction('player-fixture', fixtureData);
  missing = stageProduction('player-missing', fixtureData, { without: ['kir02.stroke'] });
  ({ server, url } = await serve({ root: path.join(webBuild, 'player'),
                                    mounts: { '/fixture': production, '/missing': missing } }));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// Bytes of a typed array in the page (an expression), fetched in base64 pieces of at most 8 MB.
async function bytesFromPage(page, expression) {
  const length = await page.evaluate(`(${expression}).byteLength`);
  const pieces = [];
  for (let at = 0; at < length; at += 8 << 20) {
    const text = await page.evaluate(`(() => {
      const a = ${expression};
      const bytes = new Uint8Array(a.buffer, a.byteOffset + ${at}, Math.min(${8 << 20}, a.byteLength - ${at}));
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    })()`);
    pieces.push(Buffer.from(text, 'base64'));
  }
  return Buffer.concat(pieces);
}

// The native side, once: `tessary --fps 60` on the CPU device (its summary) and the native reference (the same
// run's frames and mix, tests/web/player/PlayerReference.cpp).
let nativeRuns;
function native() {
  nativeRuns ??= (async () => {
    const reference = path.join(outputFolder, 'player-native');
    mkdirSync(reference, { recursive: true });
    const [player, recorded] = await Promise.all([
      runNative(path.join(nativeBuild, 'tessary'), ['--fps', String(fps), '--renderer', 'cpu', '--data', production]),
      runNative(path.join(nativeBuild, 'tests/web_player_reference'), [production, reference, String(fps)]),
    ]);
    assert.equal(player.code, 0, `tessary --fps ${fps}: ${player.stderr}`);
    assert.equal(recorded.code, 0, `web_player_reference: ${recorded.stderr}`);
    const scenes = readFileSync(path.join(reference, 'scenes.txt'), 'utf8').trim().split('\n').map((line) => {
      const [name, frame] = line.split(' ');
      return { name, frame: Number(frame), bgra: new Uint8Array(readFileSync(path.join(reference, `${name}.bgra`))) };
    });
    const mix = readFileSync(path.join(reference, 'mix.f32'));
    return { summary: summaryOf(player.stdout), referenceSummary: summaryOf(recorded.stdout), scenes,
             mix: new Float32Array(mix.buffer, mix.byteOffset, mix.length / 4) };
  })();
  return nativeRuns;
}

// The page's side, once: the whole fixture production on the virtual clock, held at the title scene's last
// frame for a screenshot, then run to its end.
let pageRuns;
function page() {
  pageRuns ??= (async () => {
    const reference = await native();
    const title = reference.scenes.find((s) => s.name === 'TitleScene');
    const hold = title.frame - (startupFrames - 1);  // frames of the demo up to and including that one
    const tab = await openPage(browser, `${url}?fps=${fps}&hold=${hold}&data=/fixture/`);
    const started = Date.now();
    await tab.waitForFunction(() => ['held', 'ended'].includes(window.tessary?.state),
                              { timeout: runTimeout, polling: 500 });
    assert.equal(await tab.evaluate(() => window.tessary.state), 'held', tab.consoleLines.join('\n'));
    const screenshot = readPng(await tab.screenshot({ type: 'png' }));
    mkdirSync(outputFolder, { recursive: true });
    writeFileSync(path.join(outputFolder, 'title-scene.jpg'), await tab.screenshot({ type: 'jpeg', quality: 90 }));
    await tab.evaluate(() => window.tessary.resume());
    await tab.waitForFunction(() => window.tessary?.state === 'ended', { timeout: runTimeout, polling: 500 });
    const seconds = (Date.now() - started) / 1000;
    const recording = 'window.tessary.module.tessaryRecording';
    const scenes = await tab.evaluate(`${recording}.scenes.map((s) => ({ name: s.name, frame: s.frame }))`);
    for (const [i, scene] of scenes.entries())
      scene.bgra = new Uint8Array(await bytesFromPage(tab, `${recording}.scenes[${i}].bgra`));
    const mix = await bytesFromPage(tab, `${recording}.mix`);
    // The background loop's length, as the browser decoded it.
    const loopFrames = await tab.evaluate(async () => {
      const bytes = new Uint8Array(await (await fetch('/fixture/Data/henki.mp3')).arrayBuffer());
      const m = window.tessary.module;
      return m.tessaryDecodedSounds.get(m.tessarySoundKey(bytes))?.channels[0].length;
    });
    const result = { console: tab.consoleLines.slice(), errors: tab.pageErrors.slice(), seconds, screenshot, scenes,
                     exitCode: await tab.evaluate(() => window.tessary.exitCode), loopFrames, hold,
                     mix: new Float32Array(mix.buffer, mix.byteOffset, mix.length / 4) };
    await tab.close();
    return result;
  })();
  return pageRuns;
}

test('the test mode prints the scene summary of the native tessary --fps 60', async (t) => {
  const [n, p] = await Promise.all([native(), page()]);
  t.diagnostic(`the page ran the fixture production's ${p.scenes.at(-1).frame + 1} frames in ${p.seconds.toFixed(1)} s`);
  const context = `\nconsole:\n${p.console.join('\n')}\nerrors: ${p.errors.join('\n')}`;
  assert.equal(p.exitCode, 0, context);
  assert.match(n.summary, /^scene OpeningSequence first-frame 3 frames \d+\n(.|\n)*total frames \d+$/);
  assert.equal(n.referenceSummary, n.summary, 'the native reference ran as tessary does');
  assert.equal(summaryOf(p.console.join('\n')), n.summary, context);
  assert.deepEqual(p.console.filter((l) => /Assert|Error/.test(l)), [], 'reports' + context);
});

// What the viewer sees (blue, green and red of the back buffer; its alpha is never shown). SwiftShader blends as
// GPUs do, rounding the whole sum once, where llvmpipe (and the CPU device with it) rounds each product: a
// canvas blended into itself every frame settles a little apart, most in the closing fade, whose last frame
// sits a level darker on average (PSNR about 44 dB) and up to 10 levels off in a few hundred of 2.4 million
// values. Elsewhere a handful of stamp edges differ.
const allowedBeyond = 0.001;  // share of the values that may be more than 8 levels apart
test('the last frame of every scene is the native CPU device\'s, within 8 levels but for a few values', async (t) => {
  const [n, p] = await Promise.all([native(), page()]);
  assert.deepEqual(p.scenes.map((s) => [s.name, s.frame]), n.scenes.map((s) => [s.name, s.frame]));
  for (const [i, web] of p.scenes.entries()) {
    const cpu = n.scenes[i].bgra;
    writePng(path.join(outputFolder, `player-${web.name}-web.png`), web.bgra, 1024, 768);
    writePng(path.join(outputFolder, `player-${web.name}-cpu.png`), cpu, 1024, 768);
    const d = comparePictures(web.bgra, cpu, 8, 3);
    t.diagnostic(`${web.name} (frame ${web.frame}): largest difference ${d.largest} levels, PSNR ${d.psnr.toFixed(1)} ` +
                 `dB, ${d.beyondValues} of ${(web.bgra.length / 4) * 3} values beyond 8 levels`);
    assert.ok(d.psnr >= 42, `${web.name}: PSNR ${d.psnr.toFixed(1)} dB`);
    assert.ok(d.beyondValues <= allowedBeyond * (web.bgra.length / 4) * 3, `${web.name}: ${d.beyondValues} values beyond 8 levels`);
    assert.ok(d.largest <= 16, `${web.name}: largest difference ${d.largest}`);
  }
});

test('the page shows the frame it drew: a screenshot of the title scene', async (t) => {
  const [n, p] = await Promise.all([native(), page()]);
  assert.equal(p.screenshot.width, 1024);
  assert.equal(p.screenshot.height, 768);
  const drawn = p.scenes.find((s) => s.name === 'TitleScene').bgra;
  const shown = comparePictures(p.screenshot.bgra, drawn, 1, 3);
  t.diagnostic(`screenshot against the page's own read-back: largest difference ${shown.largest}`);
  assert.ok(shown.largest <= 1, `the page shows something else than it drew (${shown.largest} levels)`);
  const cpu = comparePictures(p.screenshot.bgra, n.scenes.find((s) => s.name === 'TitleScene').bgra, 8, 3);
  t.diagnostic(`screenshot against the native CPU device: largest difference ${cpu.largest}, PSNR ${cpu.psnr.toFixed(1)} dB`);
  assert.ok(cpu.psnr >= 45);
});

// The magnitude of `frequency` in the left channel of `mix` over [from, from + count) sound frames.
function magnitude(mix, from, count, frequency) {
  let re = 0, im = 0;
  for (let k = 0; k < count; ++k) {
    const angle = (2 * Math.PI * frequency * k) / sampleRate;
    re += mix[2 * (from + k)] * Math.cos(angle);
    im -= mix[2 * (from + k)] * Math.sin(angle);
  }
  return Math.hypot(re, im) / count;
}

test('the page\'s mix is the native offline mix: length, the 550 Hz cue, seamless loops', async (t) => {
  const [n, p] = await Promise.all([native(), page()]);
  const frames = p.mix.length / 2, nativeFrames = n.mix.length / 2;
  assert.ok(Math.abs(frames - nativeFrames) <= sampleRate / fps, `${frames} against ${nativeFrames} sound frames`);
  assert.equal(frames, firstAudioFrame(p.scenes.at(-1).frame + 1), 'each presented frame got its share');
  const d = compareSamples(p.mix.subarray(0, Math.min(p.mix.length, n.mix.length)), n.mix.subarray(0, Math.min(p.mix.length, n.mix.length)));
  t.diagnostic(`${frames} sound frames; largest difference from the native mix ${d.largest.toExponential(2)}, rms ${d.rms.toExponential(2)}`);
  assert.ok(d.largest < 1e-4, `largest difference ${d.largest}`);

  // The second sequence's cue (the fixture's loveyou.mp3, 550 Hz) sounds from that scene's first frame on.
  const second = p.scenes.findIndex((s) => s.name === 'SecondSequence');
  const firstFrame = p.scenes[second - 1].frame + 1;
  const share = (f) => magnitude(p.mix, firstAudioFrame(f), firstAudioFrame(f + 1) - firstAudioFrame(f), 550);
  const before = Math.max(share(firstFrame - 3), share(firstFrame - 2), share(firstFrame - 1));
  t.diagnostic(`550 Hz: ${before.toFixed(4)} before frame ${firstFrame}, ${share(firstFrame).toFixed(4)} in it`);
  assert.ok(share(firstFrame) > 0.02 && share(firstFrame) > 5 * before, 'no 550 Hz cue at the second sequence\'s start');

  // The background loop starts with the demo's first frame and repeats every loopFrames: at each seam (during
  // the opening sequence) neither a step larger than the loop's own steps nor a gap.
  let start = 0;
  while (start < frames && p.mix[2 * start] === 0 && p.mix[2 * start + 1] === 0) ++start;
  assert.equal(start, firstAudioFrame(startupFrames), 'the background sound starts with the demo');
  assert.ok(p.loopFrames > 1000, `loop of ${p.loopFrames} frames`);
  const left = (i) => p.mix[2 * i];
  const step = (from, to) => { let most = 0; for (let i = from; i < to; ++i) most = Math.max(most, Math.abs(left(i) - left(i - 1))); return most; };
  const rms = (from, to) => { let s = 0; for (let i = from; i < to; ++i) s += left(i) ** 2; return Math.sqrt(s / (to - from)); };
  const openingEnd = firstAudioFrame(p.scenes[0].frame);
  let seams = 0;
  for (let seam = start + p.loopFrames; seam + 64 < openingEnd; seam += p.loopFrames, ++seams) {
    const bodyStep = step(seam - p.loopFrames + 3, seam - 2), seamStep = step(seam - 2, seam + 3);
    assert.ok(seamStep <= 1.5 * bodyStep, `a jump at the seam at sound frame ${seam}: ${seamStep} against ${bodyStep}`);
    assert.ok(rms(seam - 64, seam + 64) >= 0.5 * rms(seam - p.loopFrames, seam), `a gap at the seam at ${seam}`);
  }
  t.diagnostic(`${seams} seams of the ${p.loopFrames}-frame background loop checked`);
  assert.ok(seams >= 10);
});

test('before the click nothing plays and the first frame holds; the click starts both; letterbox, F, close', async (t) => {
  const tab = await browser.newPage();
  tab.consoleLines = [];
  tab.on('console', (message) => tab.consoleLines.push(message.text()));
  await tab.goto(`${url}?data=/fixture/`, { waitUntil: 'load' });
  const session = await tab.createCDPSession();
  const state = () => evaluateAsPage(session, 'window.tessary?.state');
  const audio = () => evaluateAsPage(session, `(() => {
    const a = window.tessary.module.tessaryAudio;
    if (!a) return null;
    const [written, read, dry] = Array.from(a.counters);
    return { state: a.context.state, worklet: !!a.node, written, read, dry };
  })()`);
  await until(async () => (await state()) === 'ready', 'the first frame', 60_000);
  assert.equal(await evaluateAsPage(session, "document.getElementById('start').hidden"), false, 'no start button');
  await until(async () => (await audio())?.worklet, 'the audio worklet');
  const first = await tab.screenshot({ type: 'png' });
  await new Promise((resolve) => setTimeout(resolve, 500));
  const waiting = await audio();
  assert.equal(waiting.state, 'suspended', 'audio started without a gesture');
  assert.equal(waiting.read, 0, 'sound was played before the click');
  assert.equal(await state(), 'ready');
  assert.ok(Buffer.from(await tab.screenshot({ type: 'png' })).equals(Buffer.from(first)), 'the demo moved before the click');

  await tab.click('#start');
  await until(async () => (await audio()).state === 'running' && (await state()) === 'playing', 'sound and demo');
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const playing = await audio();
  const seconds = (Date.now() - started) / 1000;
  t.diagnostic(`${seconds.toFixed(2)} s after the click: ${playing.read} sound frames played, ${playing.dry} dry`);
  assert.ok(playing.read > sampleRate * seconds * 0.5, `only ${playing.read} frames played in ${seconds} s`);
  const moved = comparePictures(readPng(first).bgra, readPng(await tab.screenshot({ type: 'png' })).bgra);
  assert.ok(moved.differing > 1000, 'the picture did not move after the click');

  // A wide window: the 4:3 picture in the middle, black bars left and right, as natively.
  await tab.setViewport({ width: 1280, height: 720 });
  await new Promise((resolve) => setTimeout(resolve, 500));
  const wide = readPng(await tab.screenshot({ type: 'png' }));
  const column = (x) => { let most = 0; for (let y = 0; y < wide.height; y += 8) for (let c = 0; c < 3; ++c) most = Math.max(most, wide.bgra[(y * wide.width + x) * 4 + c]); return most; };
  const barWidth = (wide.width - Math.round((wide.height * 4) / 3)) / 2;
  assert.equal(wide.width, 1280);
  assert.ok(column(2) === 0 && column(barWidth - 2) === 0 && column(wide.width - 3) === 0, 'no black bars');
  assert.ok(column(barWidth + 2) > 0 && column(wide.width / 2) > 0, 'no picture between the bars');

  await tab.keyboard.press('f');
  await until(() => evaluateAsPage(session, "document.fullscreenElement?.id === 'stage'"), 'fullscreen on F');
  await tab.keyboard.press('f');
  await until(() => evaluateAsPage(session, '!document.fullscreenElement'), 'fullscreen off on F');

  await tab.click('#close');
  await until(async () => (await state()) === 'ended', 'the end after the close button');
  assert.equal(await evaluateAsPage(session, 'window.tessary.exitCode'), 0);
  assert.equal(await evaluateAsPage(session, "document.getElementById('ended').hidden"), false);
  await tab.close();
});

test('Escape ends the run, even while the page waits for the click', async () => {
  const tab = await openPage(browser, `${url}?data=/fixture/`);
  await tab.waitForFunction(() => window.tessary?.state === 'ready', { timeout: 60_000 });
  await tab.keyboard.press('Escape');
  await tab.waitForFunction(() => window.tessary.state === 'ended', { timeout: 10_000 });
  assert.equal(await tab.evaluate(() => window.tessary.exitCode), 0);
  await tab.close();
});

test('a missing picture shows a report naming the file and ends the run as natively', async () => {
  const tab = await openPage(browser, `${url}?fps=${fps}&data=/missing/`);
  await tab.waitForFunction(() => window.tessary?.state === 'ended', { timeout: 120_000, polling: 200 });
  const shown = await tab.evaluate(() => document.getElementById('reports').innerText);
  assert.match(shown, /FileReader::open\s+Error opening file "\/missing\/Data\/kir02\.stroke": No such file or directory/);
  assert.equal(await tab.evaluate(() => window.tessary.exitCode), 1);
  const nativeRun = await runNative(path.join(nativeBuild, 'tessary'), ['--fps', String(fps), '--renderer', 'cpu', '--data', missing]);
  assert.equal(nativeRun.code, 1);
  assert.match(nativeRun.stderr, /Error opening file ".*\/Data\/kir02\.stroke"/);
  assert.equal(summaryOf(tab.consoleLines.join('\n')), summaryOf(nativeRun.stdout));
  await tab.close();
});

test('a bad parameter in the address is reported, and nothing runs', async () => {
  for (const [query, said] of [['?fps=0', /\?fps needs a whole number from 1 to 1000, not '0'/],
                               ['?fps=60&frames=x', /\?frames needs a whole number from 1 to \d+, not 'x'/],
                               ['?hold=5', /\?hold needs the test mode/],
                               ['?data=/nowhere/', /cannot read the production's file list .*\/nowhere\/Data\/files\.json: 404/]]) {
    const tab = await openPage(browser, `${url}${query}`);
    await tab.waitForFunction(() => window.tessary?.state === 'ended', { timeout: 30_000 });
    assert.match(await tab.evaluate(() => document.getElementById('reports').innerText), said, query);
    assert.equal(await tab.evaluate(() => window.tessary.exitCode), 1, query);
    await tab.close();
  }
});
