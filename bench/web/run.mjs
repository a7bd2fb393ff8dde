// The web player's benchmark: the page's figures beside the native ones, measured in one run, and the page's
// download sizes. Needs the Release build (build/, for bench_web_player) and the web build (build-web/).
//
//   node bench/web/run.mjs [--data DIR]      DIR holds Data/ (default: the fixture production)
//
// Prints Markdown tables on stdout, with the host:
//   - the player's own work per frame on the null device (gfx/NullDevice.h): WebAssembly in headless Chromium
//     against native, per scene (mean and worst ms per frame; the goal is at most 2 ms a frame in WebAssembly);
//   - draw calls and bytes uploaded per frame, from the device's counters (the same on every device);
//   - frames per second per scene of the GL device: on WebGL2 in headless Chromium (SwiftShader) and natively
//     (Mesa's llvmpipe), back to back;
//   - download sizes: the program (wasm, js) and the page's scripts gzip'ed, and the production's Data.

import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, openPage } from '../../tests/web/browser.mjs';
import { nativeBuild, repositoryRoot, webBuild } from '../../tests/web/paths.mjs';
import { stageProduction } from '../../tests/web/production.mjs';
import { serve } from '../../web/serve.mjs';

const args = process.argv.slice(2);
const dataIndex = args.indexOf('--data');
const folder = path.resolve(dataIndex >= 0 ? args[dataIndex + 1] : path.join(repositoryRoot, 'tests/fixtures'));

const say = (text) => process.stderr.write(`bench: ${text}\n`);
const native = (device) => {
  say(`native, ${device} device`);
  const out = execFileSync(path.join(nativeBuild, 'bench/bench_web_player'), [device, folder],
                           { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' },
                             maxBuffer: 1 << 24 });
  return JSON.parse(out.toString());
};

async function inBrowser() {
  const production = stageProduction('bench-production', path.join(folder, 'Data'));
  const { server, url } = await serve({ root: path.join(webBuild, 'bench'), mounts: { '/production': production } });
  const browser = await launchBrowser({ protocolTimeout: 60 * 60_000 });
  try {
    const page = await openPage(browser, `${url}bench.html?data=/production/`);
    await page.waitForFunction(() => window.bench, { timeout: 300_000 });
    const error = await page.evaluate(() => window.bench.error);
    if (error) throw new Error(error);
    const results = {};
    for (const device of ['null', 'webgl2']) {
      say(`in the browser, ${device} device`);
      results[device] = await page.evaluate((d) => window.bench.run(d), device);
      if (results[device].error) throw new Error(`${device}: ${results[device].error}\n${page.consoleLines.join('\n')}`);
    }
    results.browser = await browser.version();
    return results;
  } finally {
    await browser.close();
    server.close();
  }
}

const gzipped = (file) => gzipSync(readFileSync(file), { level: 9 }).length;
function dataSizes() {
  let raw = 0, compressed = 0, files = 0;
  const data = path.join(folder, 'Data');
  for (const name of readdirSync(data)) {
    const file = path.join(data, name);
    if (!statSync(file).isFile() || name === 'files.json') continue;
    raw += statSync(file).size;
    compressed += gzipped(file);
    ++files;
  }
  return { files, raw, compressed };
}

const ms = (x) => x.toFixed(x < 10 ? 2 : 1);
const kB = (x) => (x / 1024).toFixed(1);
const row = (cells) => `| ${cells.join(' | ')} |`;

const nullNative = native('null');
const glNative = native('gl');
const page = await inBrowser();

const cpu = os.cpus();
console.log(`Host: ${cpu[0]?.model ?? 'unknown'}, ${os.availableParallelism?.() ?? cpu.length} logical CPUs, ` +
            `load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}; ${page.browser} headless; ` +
            `production ${folder}\n`);

console.log('The player\'s own work per frame (null device): WebAssembly against native\n');
console.log(row(['scene', 'frames', 'wasm mean ms', 'wasm worst ms', 'native mean ms', 'native worst ms', 'wasm / native']));
console.log(row(Array(7).fill('---')));
page.null.scenes.forEach((w, i) => {
  const n = nullNative.scenes[i];
  const wm = w.totalMs / w.frames, nm = n.totalMs / n.frames;
  console.log(row([w.scene, w.frames, ms(wm), ms(w.worstMs), ms(nm), ms(n.worstMs), (wm / nm).toFixed(2)]));
});

console.log('\nWhat the device is handed per frame (the same on every device)\n');
console.log(row(['scene', 'draw calls per frame', 'kB uploaded per frame']));
console.log(row(Array(3).fill('---')));
for (const s of page.webgl2.scenes) console.log(row([s.scene, (s.drawCalls / s.frames).toFixed(1), kB(s.bytesUploaded / s.frames)]));

console.log(`\nThe GL device's frames per second: WebGL2 (${page.webgl2.renderer}) against native (${glNative.renderer})\n`);
console.log(row(['scene', 'frames', 'WebGL2 fps', 'native GL fps', 'native / WebGL2']));
console.log(row(Array(5).fill('---')));
page.webgl2.scenes.forEach((w, i) => {
  const n = glNative.scenes[i];
  const wf = (1000 * w.frames) / w.totalMs, nf = (1000 * n.frames) / n.totalMs;
  console.log(row([w.scene, w.frames, wf.toFixed(1), nf.toFixed(1), (nf / wf).toFixed(2)]));
});

const player = path.join(webBuild, 'player');
const pageFiles = ['index.html', 'tessary-page.js', 'tessary-production.js', 'tessary-audio-worklet.js'];
const data = dataSizes();
console.log('\nDownload sizes (gzip -9)\n');
console.log(row(['what', 'bytes', 'gzip']));
console.log(row(Array(3).fill('---')));
for (const name of ['tessary.wasm', 'tessary.js'])
  console.log(row([name, statSync(path.join(player, name)).size, gzipped(path.join(player, name))]));
const pageRaw = pageFiles.reduce((sum, f) => sum + statSync(path.join(player, f)).size, 0);
const pageGzip = pageFiles.reduce((sum, f) => sum + gzipped(path.join(player, f)), 0);
console.log(row(['the page and its scripts', pageRaw, pageGzip]));
console.log(row([`the production's Data (${data.files} files)`, data.raw, data.compressed]));
