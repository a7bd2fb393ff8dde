// Loads a production into the web player's file system before the player starts: the files its list names
// (Data/files.json, made by web/make-file-list.mjs), fetched a few at a time with the bytes counted for a
// progress bar, written under /production/Data in emscripten's in-memory file system; and every MP3 decoded by
// the browser at 44.1 kHz into Module.tessaryDecodedSounds, where the player's MP3 decoder finds it by the
// file's bytes (sound/web/Mp3Decoder.cpp).
//
// A file that cannot be fetched is left out (the player then reports it as missing, naming it, as natively);
// a file the browser cannot decode is kept with the browser's reason. Only a missing or unreadable file list
// fails the load.

// The key a sound's bytes are found by: their length and a 32-bit FNV-1a hash of them.
export function soundKey(bytes) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193);
  return `${bytes.length}:${(hash >>> 0).toString(16)}`;
}

const parallelFetches = 6;

// Fills `module` (an emscripten module, its FS ready) with the production at `base` (a URL ending in '/' that
// holds Data/). `progress(loadedBytes, totalBytes, name)` is told of each step. Resolves to
// { folder, files, missing: [names], bytes }.
export async function loadProduction(module, base, progress = () => {}) {
  const listUrl = new URL('Data/files.json', base);
  let list;
  try {
    const response = await fetch(listUrl);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    list = await response.json();
  } catch (error) {
    throw new Error(`cannot read the production's file list ${listUrl}: ${error.message}`);
  }
  if (!Array.isArray(list.files)) throw new Error(`${listUrl} has no "files" list`);

  const folder = '/production';
  module.FS.mkdirTree(`${folder}/Data`);
  module.tessarySoundKey = soundKey;
  module.tessaryDecodedSounds = module.tessaryDecodedSounds ?? new Map();
  const total = list.files.reduce((sum, f) => sum + (f.size ?? 0), 0);
  let loaded = 0;
  const missing = [];
  const decoder = new OfflineAudioContext(2, 1, 44100);

  const fetchOne = async ({ name, size = 0 }) => {
    if (typeof name !== 'string' || name.includes('/') || name.startsWith('.')) return;
    try {
      const response = await fetch(new URL(`Data/${encodeURIComponent(name)}`, base));
      if (!response.ok) throw new Error(`${response.status}`);
      const bytes = new Uint8Array(await response.arrayBuffer());
      module.FS.writeFile(`${folder}/Data/${name}`, bytes);
      if (name.toLowerCase().endsWith('.mp3')) {
        const key = soundKey(bytes);
        try {
          const audio = await decoder.decodeAudioData(bytes.slice().buffer);
          const channels = [];
          for (let c = 0; c < audio.numberOfChannels; ++c) channels.push(audio.getChannelData(c));
          module.tessaryDecodedSounds.set(key, { channels });
        } catch (error) {
          module.tessaryDecodedSounds.set(key, { error: String(error.message ?? error) });
        }
      }
    } catch {
      missing.push(name);
    }
    loaded += size;
    progress(loaded, total, name);
  };

  const queue = list.files.slice();
  await Promise.all(Array.from({ length: parallelFetches }, async () => {
    while (queue.length) await fetchOne(queue.shift());
  }));
  return { folder, files: list.files.length, missing, bytes: total };
}
