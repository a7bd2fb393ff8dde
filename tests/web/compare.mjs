// Comparisons the browser tests report: pictures (BGRA bytes) by their largest channel difference and PSNR,
// sounds (stereo float samples) by their largest sample difference; and a PNG writer to look at pictures.

import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

// { largest, psnr, differing, beyond } over every channel of two equally long BGRA pictures (alpha included):
// `differing` pixels differ at all, `beyond` by more than `levels` in some channel.
export function comparePictures(a, b, levels = 8) {
  if (a.length !== b.length) throw new Error(`pictures of ${a.length} and ${b.length} bytes`);
  let largest = 0, squares = 0, differing = 0, beyond = 0;
  for (let i = 0; i < a.length; i += 4) {
    let most = 0;
    for (let c = 0; c < 4; ++c) {
      const d = Math.abs(a[i + c] - b[i + c]);
      squares += d * d;
      most = Math.max(most, d);
    }
    largest = Math.max(largest, most);
    differing += most > 0;
    beyond += most > levels;
  }
  const mse = squares / a.length;
  return { largest, psnr: mse === 0 ? Infinity : 10 * Math.log10((255 * 255) / mse), differing, beyond };
}

// { largest, rms } of the difference of two equally long runs of float samples.
export function compareSamples(a, b) {
  if (a.length !== b.length) throw new Error(`sounds of ${a.length} and ${b.length} samples`);
  let largest = 0, squares = 0;
  for (let i = 0; i < a.length; ++i) {
    const d = Math.abs(a[i] - b[i]);
    largest = Math.max(largest, d);
    squares += d * d;
  }
  return { largest, rms: Math.sqrt(squares / Math.max(1, a.length)) };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// Writes BGRA bytes (top row first) as an opaque RGB PNG.
export function writePng(file, bgra, width, height) {
  const raw = Buffer.alloc(height * (1 + width * 3));
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const from = (y * width + x) * 4, to = y * (1 + width * 3) + 1 + x * 3;
      raw[to] = bgra[from + 2];
      raw[to + 1] = bgra[from + 1];
      raw[to + 2] = bgra[from];
    }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                                     chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}
