// The site served from 127.0.0.1, a real browser driven through
// puppeteer-core, and the canvas read back by its pixels.
const http = require('node:http');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const puppeteer = require('puppeteer-core');
const { launchWebKit } = require('./webkit_driver');
const { decodePng, crop } = require('./png');
const { domTouchscreen } = require('./dom_touchscreen');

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
// from a broken upload; those in replace as what their function makes of
// their bytes (cut short, say). With bytesPerSecond and latency, each file
// comes as over a slow link: after latency milliseconds, then a piece each
// tenth of a second.
function serveSite({ omit = [], replace = {}, dir = siteDir, bytesPerSecond = 0, latency = 0 } = {}) {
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
    let body = fs.readFileSync(file);
    const replacement = replace[path.basename(file)];
    if (replacement) body = replacement(body);
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length });
    if (!bytesPerSecond) {
      response.end(body);
      return;
    }
    const piece = Math.max(1, Math.round(bytesPerSecond / 10));
    let at = 0;
    const send = () => {
      if (response.destroyed) return;
      response.write(body.subarray(at, at + piece));
      at += piece;
      if (at < body.length) setTimeout(send, 100);
      else response.end();
    };
    setTimeout(send, latency);
  });
  // down() takes the server off the network as a lost connection does (no
  // new connection, none kept open); up() brings it back at the same address.
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}/`, requests, close: () => server.close(),
        down: () => new Promise((done) => {
          server.close(() => done());
          for (const socket of sockets) socket.destroy();
        }),
        up: () => new Promise((done) => server.listen(port, '127.0.0.1', done)),
      });
    });
  });
}

// The browser the tests run in: Debian's Chromium (the default) or Firefox
// ESR, both driven by puppeteer-core, or WebKitGTK driven by its own
// WebDriver (webkit_driver.js); none downloaded.
const engine = process.env.KESTROVALIM_BROWSER || 'chromium';
const engineNames = { chromium: 'Chromium', firefox: 'Firefox ESR', webkit: 'WebKitGTK' };
const asRoot = process.getuid?.() === 0;

// Firefox offers WebGL 2 here only with a window, and WebKitGTK has no
// headless mode, so they get a private Xvfb, started once and ended with the
// process.
let privateDisplay = null;
function windowDisplay() {
  if (process.env.DISPLAY) return process.env.DISPLAY;
  if (!privateDisplay) {
    for (let number = 90 + (process.pid % 50); ; ++number) {
      if (fs.existsSync(`/tmp/.X11-unix/X${number}`) || fs.existsSync(`/tmp/.X${number}-lock`)) continue;
      // WebKit's mouse moves on the screen itself, which must hold a
      // tablet's window at 2 device pixels per CSS pixel; a screen that
      // large leaves a second Firefox's canvas black.
      const size = engine === 'webkit' ? '3840x2560x24' : '1920x1200x24';
      const server = spawn('Xvfb', [`:${number}`, '-screen', '0', size, '-nolisten', 'tcp'],
        { stdio: 'ignore', detached: false });
      // Not a reason to keep running: when the tests are done, it goes.
      server.unref();
      process.on('exit', () => server.kill());
      privateDisplay = { display: `:${number}`, socket: `/tmp/.X11-unix/X${number}` };
      break;
    }
  }
  return privateDisplay.display;
}

async function waitForFile(file, seconds) {
  const deadline = Date.now() + seconds * 1000;
  while (!fs.existsSync(file) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
}

// The browser with WebGL 2 on the CPU (SwiftShader in Chromium, llvmpipe in
// Firefox), none of its own network traffic, and no sandbox only as root.
// withoutWebGl2: a browser that offers no WebGL 2 (WebKitGTK: no WebGL at
// all, its only switch). coarsePointer: one that reports a touch screen as
// its primary pointer, as a phone or tablet does. which: another engine
// than the tests' own. textSize: the visitor's own text size, in CSS
// pixels for the browser's default of 16, set as the visitor sets it: in
// Chromium's profile, in Firefox's preferences, in WebKit's settings.
async function launch({ withoutWebGl2 = false, coarsePointer = false, which = engine, textSize = 16 } = {}) {
  if (which === 'firefox' || which === 'webkit') {
    const display = windowDisplay();
    if (privateDisplay) await waitForFile(privateDisplay.socket, 30);
    // No setting makes WebKitGTK report a touch screen on a display without
    // one: there the tests tell the page by a first touch.
    if (which === 'webkit') return launchWebKit({ display, withoutWebGl: withoutWebGl2, textSize });
    return puppeteer.launch({
      browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: false,
      env: { ...process.env, DISPLAY: display },
      extraPrefsFirefox: {
        'webgl.force-enabled': true, 'webgl.enable-webgl2': !withoutWebGl2, 'dom.w3c_touch_events.enabled': 1,
        'font.size.variable.x-western': textSize, 'font.size.monospace.x-western': Math.round(textSize * 13 / 16),
        ...(coarsePointer ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 } : {}),
      },
    });
  }
  let userDataDir;
  if (textSize !== 16) {
    userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrovalim-chromium-'));
    fs.mkdirSync(path.join(userDataDir, 'Default'));
    fs.writeFileSync(path.join(userDataDir, 'Default', 'Preferences'), JSON.stringify({
      webkit: { webprefs: { default_font_size: textSize, default_fixed_font_size: Math.round(textSize * 13 / 16) } },
    }));
  }
  const chromium = await puppeteer.launch({
    browser: 'chrome', userDataDir, executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
      ...(withoutWebGl2 ? ['--disable-webgl2'] : []), ...(asRoot ? ['--no-sandbox'] : [])],
  });
  if (userDataDir) {
    const close = chromium.close.bind(chromium);
    chromium.close = async () => {
      await close();
      fs.rmSync(userDataDir, { recursive: true, force: true });
    };
  }
  return chromium;
}

// The screens the tests stand for, in CSS pixels: a desktop's window, a
// phone (at 3 device pixels each) and a tablet (at 2), upright; turned()
// gives one held sideways.
const screens = {
  desktop: { width: 1800, height: 1200 },
  phone: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  tablet: { width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};
const turned = (screen) => ({ ...screen, width: screen.height, height: screen.width });

// A page of that size: a desktop's window, or with phone a phone's screen.
// screen: one of the screens above, or any viewport. withoutPointerLock: a
// browser with no pointer lock at all, as on a phone. frozenClock: the
// page's clock stands still, so that the scene does not spin and a view
// can be compared with another pixel for pixel.
async function newPage(browser, { width = 1800, height = 1200, phone = false, screen = null,
  withoutPointerLock = false, frozenClock = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport(screen || (phone ? screens.phone : { width, height }));
  if (withoutPointerLock || frozenClock) {
    await page.evaluateOnNewDocument((noLock, frozen) => {
      if (noLock) {
        delete Element.prototype.requestPointerLock;
        delete HTMLCanvasElement.prototype.requestPointerLock;
      }
      if (frozen) {
        const now = performance.now();
        performance.now = () => now;
      }
    }, withoutPointerLock, frozenClock);
  }
  return page;
}

// The page opened on the site, and outside(): what it fetched from outside
// the site, by every request the driver saw or, where the driver reports
// none (WebKit's), by every resource the page's own timing lists.
async function openViewer(browser, site) {
  const page = await newPage(browser);
  const requests = [];
  if (page.on) page.on('request', (request) => requests.push(request.url()));
  await page.goto(site.url + 'index.html');
  const outside = async () => {
    const urls = page.on ? requests :
      await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
    return urls.filter((url) => !url.startsWith(site.url) && !url.startsWith('data:'));
  };
  return { page, outside };
}

const text = (page, selector) => page.$eval(selector, (element) => element.textContent);
const visible = (page, selector) => page.$eval(selector, (element) =>
  getComputedStyle(element).display !== 'none' && element.getBoundingClientRect().width > 0);
const box = (page, selector) => page.$eval(selector, (element) => {
  const r = element.getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
});

// The canvas as shown. A view of a fractional size in device pixels comes
// back a row or column larger, with a strip of the page beside it: cut off.
async function canvasPixels(page) {
  const canvas = await page.$('#canvas');
  const shot = decodePng(Buffer.from(await canvas.screenshot()));
  await canvas.dispose();
  const [width, height] = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [Math.floor(r.width * devicePixelRatio), Math.floor(r.height * devicePixelRatio)];
  });
  if (width >= shot.width && height >= shot.height) return shot;
  return crop(shot, 0, 0, width, height);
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

const output = (page) => text(page, '#output');

// The share of pixels that differ between two shots of the same size.
function differingFraction(a, b) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  let count = 0;
  const total = a.width * a.height;
  for (let i = 0; i < total; ++i) {
    const p = i * a.channels, q = i * b.channels;
    if (Math.abs(a.pixels[p] - b.pixels[q]) > 8 || Math.abs(a.pixels[p + 1] - b.pixels[q + 1]) > 8 ||
        Math.abs(a.pixels[p + 2] - b.pixels[q + 2]) > 8) ++count;
  }
  return count / total;
}

// Where the scene's pixels are on average, as shares of the width and height.
function centroid(shot) {
  let x = 0, y = 0, count = 0;
  for (let row = 0; row < shot.height; ++row) {
    for (let column = 0; column < shot.width; ++column) {
      const p = (row * shot.width + column) * shot.channels;
      if (isClear(shot.pixels[p], shot.pixels[p + 1], shot.pixels[p + 2])) continue;
      x += column;
      y += row;
      ++count;
    }
  }
  return count ? { x: x / count / shot.width, y: y / count / shot.height } : { x: NaN, y: NaN };
}

module.exports = {
  engine, engineNames, siteDir, brokenSitesDir, serveSite, launch, newPage, screens, turned, differingFraction, centroid,
  domTouchscreen, openViewer, text, visible, box, canvasPixels, waitUntil, waitForScreen, output,
  covered, red, dark, cornersClear, fractionWhere,
};
