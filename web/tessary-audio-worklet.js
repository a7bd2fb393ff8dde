// The web player's audio output, on the browser's audio thread: plays what the player's mixer (in WebAssembly,
// on the page's thread) wrote into a ring of stereo frames in a SharedArrayBuffer.
//
// The ring: `samples` holds `capacity` frames, interleaved left/right; `counters` holds two frame counts that
// only grow (modulo 2^32): [0] written (moved by the page), [1] read (moved here), and [2] frames of silence
// played because the ring ran dry. Each side reads the other's counter with Atomics, so neither ever waits. The
// capacity is a power of two, so positions stay right across the counters' wrap.

class TessaryOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { samples, counters, capacity } = options.processorOptions;
    this.samples = new Float32Array(samples);
    this.counters = new Int32Array(counters);
    this.capacity = capacity;
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const frames = left.length;
    const written = Atomics.load(this.counters, 0);
    let read = Atomics.load(this.counters, 1);
    const available = Math.min(frames, (written - read) | 0);
    for (let i = 0; i < available; ++i, read = (read + 1) | 0) {
      const at = ((read >>> 0) % this.capacity) * 2;
      left[i] = this.samples[at];
      if (right) right[i] = this.samples[at + 1];
    }
    // A dry ring plays silence (the buffers start zeroed) and counts it.
    if (available < frames) Atomics.add(this.counters, 2, frames - available);
    Atomics.store(this.counters, 1, read);
    return true;
  }
}

registerProcessor('tessary-output', TessaryOutput);
