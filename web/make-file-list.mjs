// Writes the file list of a production's Data folder (DIR/files.json: every file's name and size), which the
// web player reads to know what to fetch. Run it on any Data folder that a page should play:
//   node web/make-file-list.mjs path/to/Data
// Written to a temporary file and renamed, so a page never sees half a list.

import { promises as fs } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

// Writes `folder`/files.json; resolves to the list ({ name, size } per file, by name).
export async function writeFileList(folder) {
  const entries = await fs.readdir(folder, { withFileTypes: true });
  const files = [];
  for (const entry of entries.sort((a, b) => (a.name < b.name ? -1 : 1))) {
    if (!entry.isFile() || entry.name === 'files.json' || entry.name.startsWith('.')) continue;
    const { size } = await fs.stat(path.join(folder, entry.name));
    files.push({ name: entry.name, size });
  }
  const target = path.join(folder, 'files.json');
  const temporary = `${target}.${process.pid}.tmp`;
  await fs.writeFile(temporary, JSON.stringify({ files }, null, 1) + '\n');
  await fs.rename(temporary, target);
  return files;
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const folder = process.argv[2];
  if (!folder || process.argv.length > 3) {
    process.stderr.write('usage: node web/make-file-list.mjs DATA_FOLDER\n');
    process.exit(2);
  }
  try {
    await writeFileList(folder);
  } catch (error) {
    process.stderr.write(`make-file-list: ${folder}: ${error.message}\n`);
    process.exit(1);
  }
}
