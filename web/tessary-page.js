// The web player page's script (index.html): reads the page's address, loads the production with a progress
// bar, starts the player (app/web/WebShell.h) and shows where the run stands. window.tessary tells the tests:
// { state: 'loading' | 'starting' | 'ready' | 'playing' | 'held' | 'ended', exitCode, stopped, held, module,
//   resume() }.
//
//   ?data=URL     the folder that holds Data/ (default: this page's folder), as --data DIR natively
//   ?fps=N        the test mode: the virtual clock at N frames a second, no sound, no start click, the scene
//                 summary on the console at the end (as `tessary --fps N`)
//   &frames=N     stop after N frames of the demo
//   &hold=N       (test mode) hold after N frames of the demo, that frame on screen, until tessary.resume()

import createTessary from './tessary.js';
import { loadProduction } from './tessary-production.js';

const $ = (id) => document.getElementById(id);
const status = { state: 'loading', exitCode: null, stopped: false, held: 0, module: null, resume: () => {} };
window.tessary = status;

// A report as the player shows its own (platform/web/PageReporter.cpp), for what goes wrong before it runs.
function report(caption, text) {
  console.error(`${caption}: ${text}`);
  const box = document.createElement('div');
  box.className = 'report';
  const title = document.createElement('div');
  title.className = 'caption';
  title.textContent = caption;
  const body = document.createElement('pre');
  body.textContent = text;
  const ok = document.createElement('button');
  ok.textContent = 'OK';
  ok.addEventListener('click', () => box.remove());
  box.append(title, body, ok);
  $('reports').appendChild(box);
}

function fail(text) {
  $('loading').hidden = true;
  report('Zalte', text);
  status.state = 'ended';
  status.exitCode = 1;
}

// A whole number in [low, high] from the address, or null when absent; throws with the reason when bad.
function numberParameter(query, name, low, high) {
  const text = query.get(name);
  if (text === null) return null;
  const value = Number(text);
  if (!/^\d+$/.test(text) || value < low || value > high)
    throw new Error(`?${name} needs a whole number from ${low} to ${high}, not '${text}'`);
  return value;
}

function onPlayer(state, value, stopped) {
  status.state = state;
  if (state === 'held') {
    status.held = value;
  } else if (state === 'ready') {
    $('start').hidden = false;
    $('start').focus();
  } else if (state === 'playing') {
    $('start').hidden = true;
    $('canvas').focus();
  } else if (state === 'ended') {
    const exitCode = value;
    status.exitCode = exitCode;
    status.stopped = stopped;
    $('start').hidden = true;
    console.log(`tessary: the run ended with exit code ${exitCode}`);
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    // A run stopped after its frames keeps its last frame on screen, uncovered.
    if (!stopped) {
      $('ended-text').textContent = exitCode === 0 ? 'The demo has ended.' : 'The demo ended because of an error.';
      $('ended').hidden = false;
    }
  }
}

// The fullscreen and close buttons show while the mouse moves over the picture, and fade two seconds after.
function showControlsOnMove() {
  let timer = 0;
  $('stage').addEventListener('mousemove', () => {
    $('stage').classList.add('moved');
    clearTimeout(timer);
    timer = setTimeout(() => $('stage').classList.remove('moved'), 2000);
  });
}

async function main() {
  showControlsOnMove();
  const query = new URLSearchParams(location.search);
  let fps, frames, hold;
  try {
    fps = numberParameter(query, 'fps', 1, 1000) ?? 0;
    frames = numberParameter(query, 'frames', 1, 2 ** 40) ?? 0;
    hold = numberParameter(query, 'hold', 1, 2 ** 40) ?? 0;
    if (hold && !fps) throw new Error('?hold needs the test mode (?fps=N)');
  } catch (error) {
    fail(error.message);
    return;
  }
  const shown = query.get('data') ?? '';
  let base = new URL(shown || './', location.href).href;
  if (!base.endsWith('/')) base += '/';

  let module;
  try {
    module = await createTessary({ canvas: $('canvas'), onTessary: onPlayer });
  } catch (error) {
    fail(`the player cannot start in this browser: ${error.message ?? error}`);
    return;
  }
  status.module = module;
  const bar = $('progress'), text = $('loading-text');
  let production;
  try {
    production = await loadProduction(module, base, (loaded, total) => {
      const share = total > 0 ? loaded / total : 1;
      bar.style.width = `${(100 * share).toFixed(1)}%`;
      text.textContent = `Loading ${(loaded / 1e6).toFixed(1)} of ${(total / 1e6).toFixed(1)} MB`;
    });
  } catch (error) {
    fail(error.message);
    return;
  }
  $('loading').hidden = true;
  // A file that could not be fetched is reported by the player when it reads it, naming it as natively.
  if (production.missing.length) console.warn(`not fetched: ${production.missing.join(', ')}`);

  $('start').addEventListener('click', () => {
    // Browsers let sound start only in a person's gesture: the audio output and the demo start together here.
    module.tessaryStartAudio?.();
    module._tessaryBegin();
  });
  $('again').addEventListener('click', () => location.reload());
  status.resume = () => module._tessaryBegin();
  status.state = 'starting';
  module.ccall('tessaryPlay', 'number', ['string', 'string', 'number', 'number', 'number'],
               [production.folder, shown, fps, frames, hold]);
}

main();
