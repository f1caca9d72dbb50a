// The web build end to end: the real page in headless Chromium, served from
// 127.0.0.1, driven with real input events and judged by its pixels and its
// output. Each check polls with a generous deadline.
const test = require('node:test');
const assert = require('node:assert');
const {
  serveSite, launch, openViewer, canvasPixels, waitUntil, waitForScreen, output, covered, red, dark, cornersClear,
} = require('./page');

const versionLine = /^OpenGL ES 3\.0 \(WebGL 2\.0[^\n]*\)\n$/;
const canvasCentre = { x: 24 + 400, y: 24 + 300 };

let site;
let browser;
test.before(async () => {
  site = await serveSite();
  browser = await launch();
});
test.after(async () => {
  await browser.close();
  site.close();
});

// A fresh page with the scene in view.
async function viewerWithScene() {
  const viewer = await openViewer(browser, site);
  assert.ok(await waitForScreen(viewer.page, (s) => cornersClear(s) && covered(s) > 0.02),
    'the scene, framed by the clear colour');
  return viewer;
}

// A real click captures the pointer, as the cursor is disabled.
async function capturePointer(page) {
  await page.mouse.click(canvasCentre.x, canvasCentre.y);
  assert.ok(await waitUntil(() => page.evaluate(() => document.pointerLockElement === document.getElementById('canvas'))),
    'the click captures the pointer');
}

// Relative motion under pointer lock, in small steps.
async function moveMouse(page, dx, dy) {
  const steps = Math.max(1, Math.ceil(Math.max(Math.abs(dx), Math.abs(dy)) / 10));
  await page.mouse.move(canvasCentre.x + dx, canvasCentre.y + dy, { steps });
}

async function wheelNotches(page, notches) {
  await page.mouse.move(canvasCentre.x, canvasCentre.y);
  for (let i = 0; i < Math.abs(notches); ++i) {
    await page.mouse.wheel(0, notches > 0 ? -100 : 100); // forward is a negative deltaY
  }
}

test('the first line is the GL version alone, and nothing is fetched from outside the site', async () => {
  const { page, outside } = await viewerWithScene();
  assert.match(await output(page), versionLine);
  // The capture the viewer asks for at start, with no click yet, is refused:
  // the page says what to do, and the viewer runs on.
  assert.match(await page.textContent('#notice'), /Click the view to capture the pointer/);
  assert.strictEqual(await page.title(), 'Kestrovalim_Camera');
  const size = await page.evaluate(() => {
    const canvas = document.getElementById('canvas').getBoundingClientRect();
    return [canvas.width, canvas.height, document.querySelectorAll('canvas').length];
  });
  assert.deepStrictEqual(size, [800, 600, 1]);
  assert.deepStrictEqual(outside, []);
  await page.close();
});

test('R cycles the three rendering types, each told by its pixels', async () => {
  const { page } = await viewerWithScene();
  const type1 = (s) => dark(s) > 0.0005 && red(s) === 0;
  const type2 = (s) => red(s) > 0.0005 && dark(s) === 0;
  const type3 = (s) => red(s) > 0.0005 && dark(s) > 0.0005;
  assert.ok(await waitForScreen(page, type1), 'type 1: the images, no pure red');
  await page.keyboard.press('r');
  assert.ok(await waitForScreen(page, type2), 'type 2: the vertex colours alone');
  await page.keyboard.press('r');
  assert.ok(await waitForScreen(page, type3), 'type 3: the vertex colours times the first image');
  await page.keyboard.press('r');
  assert.ok(await waitForScreen(page, type1), 'back to type 1');
  await page.close();
});

test('S switches between quads and cubes', async () => {
  const { page } = await viewerWithScene();
  await page.keyboard.press('r'); // the vertex colours: the quads' red corner shows
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005));
  await page.keyboard.press('s');
  assert.ok(await waitForScreen(page, (s) => red(s) === 0 && covered(s) > 0.05), 'the cubes have no red corner');
  await page.keyboard.press('s');
  assert.ok(await waitForScreen(page, (s) => red(s) > 0.0005), 'the quads again');
  await page.close();
});

test('P held shows the edges only, and its release fills again', async () => {
  const { page } = await viewerWithScene();
  await wheelNotches(page, 40); // 5 degrees: the centre quad fills the view
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.9));
  await page.keyboard.down('p');
  assert.ok(await waitForScreen(page, (s) => covered(s) < 0.2), 'lines cover few pixels');
  await page.keyboard.up('p');
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.9));
  await page.close();
});

test('mouse look: 900 units away leaves the clear colour, and turning back restores the scene', async () => {
  const { page } = await viewerWithScene();
  await capturePointer(page);
  await moveMouse(page, 900, 0);
  assert.ok(await waitForScreen(page, (s) => covered(s) === 0), 'a quarter turn right: nothing there');
  await moveMouse(page, 0, 0);
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.02), 'turned back');
  await page.close();
});

test('the arrows fly: Up past the whole scene, Left back to it after a quarter turn right', async () => {
  const { page } = await viewerWithScene();
  await page.keyboard.down('ArrowUp');
  assert.ok(await waitForScreen(page, (s) => covered(s) === 0), 'past the farthest quad');
  await page.keyboard.up('ArrowUp');
  await page.close();

  const second = await viewerWithScene();
  await capturePointer(second.page);
  await moveMouse(second.page, 900, 0);
  assert.ok(await waitForScreen(second.page, (s) => covered(s) === 0));
  await second.page.keyboard.down('ArrowLeft');
  assert.ok(await waitForScreen(second.page, (s) => covered(s) > 0.02), 'Left flies toward -z, into the scene');
  await second.page.keyboard.up('ArrowLeft');
  await second.page.close();
});

test('the wheel zooms a degree a notch, held within 1 and 120', async () => {
  const { page } = await viewerWithScene();
  await wheelNotches(page, 200); // far past 1 degree
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.95), 'at 1 degree the centre quad fills the view');
  await wheelNotches(page, -10); // 11 degrees; unheld it would be -145
  assert.ok(await waitForScreen(page, (s) => covered(s) > 0.5), 'still close in');
  await wheelNotches(page, -300); // far past 120 degrees
  await wheelNotches(page, 75); // 45 degrees again; unheld it would be 170
  assert.ok(await waitForScreen(page, (s) => cornersClear(s) && covered(s) > 0.02), 'the starting view');
  await page.close();
});

test('Escape ends the run with status 0, the loop stopped and the canvas released', async () => {
  const { page } = await viewerWithScene();
  await capturePointer(page);
  // In pointer lock the browser takes an Escape to release it; the next one
  // reaches the viewer.
  const ended = () => output(page).then((text) => /exited with status/.test(text));
  for (let press = 0; press < 2 && !(await ended()); ++press) {
    await page.keyboard.press('Escape');
    await waitUntil(ended, press === 0 ? 5 : 60);
  }
  const text = await output(page);
  assert.match(text, /^OpenGL ES 3\.0 \(WebGL 2\.0[^\n]*\)\nexited with status 0\n$/);
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width,
    document.getElementById('canvas').height]);
  assert.deepStrictEqual(canvas, [1, 1], 'GLFW released the canvas');
  await page.close();
});

test('an error inside the page is reported, and the frame loop stops rather than running half alive', async () => {
  const { page } = await viewerWithScene();
  await page.evaluate(() => setTimeout(() => { throw new Error('a fault of the page'); }, 0));
  assert.ok(await waitUntil(async () => /stopped on an error: .*a fault of the page/.test(await page.textContent('#notice'))));
  const still = async () => {
    const before = (await canvasPixels(page)).pixels;
    await new Promise((resolve) => setTimeout(resolve, 500));
    return before.equals((await canvasPixels(page)).pixels);
  };
  assert.ok(await waitUntil(still), 'the spinning scene stands still');
  await page.close();
});

test('without WebGL 2 the only line is "exited with status -1", and the page says why', async () => {
  const plain = await launch(['--disable-webgl2']);
  try {
    const page = await plain.newPage();
    await page.goto(site.url + 'index.html');
    assert.ok(await waitUntil(async () => /exited with status/.test(await output(page))));
    assert.strictEqual(await output(page), 'exited with status -1\n');
    assert.match(await page.textContent('#notice'), /needs WebGL 2/);
  } finally {
    await plain.close();
  }
});
