// The site served from 127.0.0.1, Debian's Chromium driven headless, and the
// canvas read back by its pixels.
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');

const siteDir = process.env.KESTROVALIM_SITE ? path.resolve(process.env.KESTROVALIM_SITE) :
  path.resolve(__dirname, '../../build-web/site');
// The sites with one file of their data left out or broken, one folder each.
const brokenSitesDir = process.env.KESTROVALIM_BROKEN_SITES ? path.resolve(process.env.KESTROVALIM_BROKEN_SITES) :
  path.resolve(__dirname, '../../build-web/sites');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// A static server of a site (the viewer's by default) on a free port: what
// any static host does. The files named in omit are served as missing, as
// from a broken upload.
function serveSite({ omit = [], dir = siteDir } = {}) {
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    requests.push(name);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile() ||
        omit.includes(path.basename(file))) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => server.close() });
    });
  });
}

// Chromium with WebGL 2 on the CPU, and none of its own network traffic.
async function launch(extraArguments = []) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', ...extraArguments],
  });
}

// The page opened on the site, with every request outside it recorded.
async function openViewer(browser, site) {
  const page = await browser.newPage({ viewport: { width: 1800, height: 1200 } });
  const outside = [];
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(site.url) && !url.startsWith('data:')) outside.push(url);
  });
  await page.goto(site.url + 'index.html');
  return { page, outside };
}

// A PNG as Chromium writes a screenshot: 8-bit RGB or RGBA, not interlaced.
function decodePng(png) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('unexpected PNG layout');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

async function canvasPixels(page) {
  return decodePng(await page.locator('#canvas').screenshot());
}

// The share of the canvas's pixels for which matches(r, g, b) holds.
function fractionWhere(shot, matches) {
  let count = 0;
  const total = shot.width * shot.height;
  for (let i = 0; i < total; ++i) {
    const p = i * shot.channels;
    if (matches(shot.pixels[p], shot.pixels[p + 1], shot.pixels[p + 2])) ++count;
  }
  return count / total;
}

// The clear colour, (0.2, 0.3, 0.3).
const isClear = (r, g, b) => Math.abs(r - 51) <= 2 && Math.abs(g - 77) <= 2 && Math.abs(b - 77) <= 2;
const covered = (shot) => fractionWhere(shot, (r, g, b) => !isClear(r, g, b));
// The quad's red corner in the vertex colours.
const red = (shot) => fractionWhere(shot, (r, g, b) => r > 200 && g < 60 && b < 60);
// The first image's emblem; vertex colours alone are never this dark.
const dark = (shot) => fractionWhere(shot, (r, g, b) => r < 45 && g < 45 && b < 70);
function cornersClear(shot) {
  const at = (x, y) => {
    const p = (y * shot.width + x) * shot.channels;
    return isClear(shot.pixels[p], shot.pixels[p + 1], shot.pixels[p + 2]);
  };
  return at(0, 0) && at(shot.width - 1, 0) && at(0, shot.height - 1) && at(shot.width - 1, shot.height - 1);
}

// Polls until condition() holds or the deadline passes; whether it held.
async function waitUntil(condition, seconds = 60) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    if (await condition()) return true;
    if (Date.now() > deadline) return false;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function waitForScreen(page, condition, seconds = 60) {
  return waitUntil(async () => condition(await canvasPixels(page)), seconds);
}

const output = (page) => page.textContent('#output');

module.exports = {
  siteDir, brokenSitesDir, serveSite, launch, openViewer, canvasPixels, waitUntil, waitForScreen, output,
  covered, red, dark, cornersClear, fractionWhere,
};
