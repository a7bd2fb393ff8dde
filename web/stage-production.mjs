// Puts a production beside the web player: copies the files of a Data folder into TARGET/Data (only those that
// changed; files no longer in the source are removed) and writes its file list (make-file-list.mjs). What
// `./run.sh --web` does with the production it built:
//   node web/stage-production.mjs build/Data build-web/player
// Each file is copied to a temporary name and renamed, so a page that loads meanwhile never reads half a file.
// Prints how many files and bytes the production has.

import { promises as fs } from 'node:fs';
import path from 'node:path';
import { writeFileList } from './make-file-list.mjs';

async function stage(source, target) {
  const into = path.join(target, 'Data');
  await fs.mkdir(into, { recursive: true });
  const wanted = new Set();
  for (const entry of await fs.readdir(source, { withFileTypes: true })) {
    if (!entry.isFile() || entry.name.startsWith('.') || entry.name === 'files.json') continue;
    wanted.add(entry.name);
    const from = path.join(source, entry.name), to = path.join(into, entry.name);
    const [a, b] = await Promise.all([fs.stat(from), fs.stat(to).catch(() => null)]);
    if (b && b.size === a.size && b.mtimeMs === a.mtimeMs) continue;
    const temporary = `${to}.${process.pid}.tmp`;
    await fs.copyFile(from, temporary);
    await fs.utimes(temporary, a.atime, a.mtime);
    await fs.rename(temporary, to);
  }
  for (const name of await fs.readdir(into))
    if (!wanted.has(name) && name !== 'files.json') await fs.rm(path.join(into, name), { recursive: true, force: true });
  const files = await writeFileList(into);
  const bytes = files.reduce((sum, f) => sum + f.size, 0);
  process.stdout.write(`staged ${files.length} files (${(bytes / 1e6).toFixed(1)} MB) into ${into}\n`);
}

const [source, target] = process.argv.slice(2);
if (!source || !target || process.argv.length > 4) {
  process.stderr.write('usage: node web/stage-production.mjs DATA_FOLDER TARGET_FOLDER\n');
  process.exit(2);
}
try {
  await stage(source, target);
} catch (error) {
  process.stderr.write(`stage-production: ${error.message}\n`);
  process.exit(1);
}
