// Where things are, for every browser test: the repository, the web build (TESSARY_WEB_BUILD, default
// build-web), the native build (TESSARY_NATIVE_BUILD, default build) and the folder tests write their
// screenshots and figures to (build-web/test-output).

import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repositoryRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webBuild = path.resolve(repositoryRoot, process.env.TESSARY_WEB_BUILD ?? 'build-web');
export const nativeBuild = path.resolve(repositoryRoot, process.env.TESSARY_NATIVE_BUILD ?? 'build');
export const outputFolder = path.join(webBuild, 'test-output');
