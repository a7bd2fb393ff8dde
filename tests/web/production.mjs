// Productions for the browser tests: a copy of a Data folder with its file list (what the page fetches), made
// under the tests' output folder, so that nothing is ever written into the repository.

import { cpSync, mkdirSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { outputFolder, repositoryRoot } from './paths.mjs';

// Copies `dataFolder` to <output>/<name>/Data (but the files named in `without`) with files.json; returns the
// folder that holds Data.
export function stageProduction(name, dataFolder, { without = [] } = {}) {
  const root = path.join(outputFolder, name);
  rmSync(root, { recursive: true, force: true });
  mkdirSync(root, { recursive: true });
  cpSync(dataFolder, path.join(root, 'Data'), { recursive: true });
  for (const file of without) rmSync(path.join(root, 'Data', file));
  execFileSync(process.execPath, [path.join(repositoryRoot, 'web/make-file-list.mjs'), path.join(root, 'Data')]);
  return root;
}

export const fixtureData = path.join(repositoryRoot, 'tests/fixtures/Data');
