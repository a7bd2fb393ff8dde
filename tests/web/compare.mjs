// Comparisons the browser tests report: pictures (BGRA bytes) by their largest channel difference and PSNR,
// sounds (stereo float samples) by their largest sample difference; and a PNG writer to look at pictures.

import { writeFileSync } from 'node:fs';
import { deflateSync, inflateSync } from 'node:zlib';

// { largest, psnr, differing, beyond, beyondValues } over the channels of two equally long BGRA pictures: all
// four, or with `channels` 3 blue, green and red only (what the viewer sees of an opaque picture). `differing`
// pixels differ at all, `beyond` by more than `levels` in some channel; `beyondValues` counts channel values.
export function comparePictures(a, b, levels = 8, channels = 4) {
  if (a.length !== b.length) throw new Error(`pictures of ${a.length} and ${b.length} bytes`);
  let largest = 0, squares = 0, differing = 0, beyond = 0, beyondValues = 0;
  for (let i = 0; i < a.length; i += 4) {
    let most = 0;
    for (let c = 0; c < channels; ++c) {
      const d = Math.abs(a[i + c] - b[i + c]);
      squares += d * d;
      most = Math.max(most, d);
      beyondValues += d > levels;
    }
    largest = Math.max(largest, most);
    differing += most > 0;
    beyond += most > levels;
  }
  const mse = squares / ((a.length / 4) * channels);
  return { largest, psnr: mse === 0 ? Infinity : 10 * Math.log10((255 * 255) / mse), differing, beyond, beyondValues };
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

// The pixels of an 8-bit RGB or RGBA PNG without interlacing (as Chromium's screenshots are), as BGRA bytes top
// row first: { width, height, bgra }.
export function readPng(bytes) {
  const data = Buffer.from(bytes);
  let width = 0, height = 0, colourType = 0;
  const compressed = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at), type = data.toString('ascii', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || (colourType !== 2 && colourType !== 6) || body[12] !== 0)
        throw new Error('only 8-bit RGB or RGBA PNGs without interlacing');
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    at += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3, stride = width * channels;
  const raw = inflateSync(Buffer.concat(compressed));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      rows[y * stride + x] = value & 0xff;
    }
  }
  const bgra = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    bgra[i * 4] = rows[i * channels + 2];
    bgra[i * 4 + 1] = rows[i * channels + 1];
    bgra[i * 4 + 2] = rows[i * channels];
    bgra[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, bgra };
}
