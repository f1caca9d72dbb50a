// WebKit for the tests: WebKitGTK driven by its own WebDriver server
// (WebKitWebDriver, W3C WebDriver: JSON over HTTP, spoken here with fetch),
// behind a page of the same shape as puppeteer's, the part of it the tests
// use. Each page is a window of its own, in a browser of its own
// (webkit_window.py), started when the page is first used, so that its
// device pixels (GDK_SCALE) and its scripts run before the page's own are
// those the test asked for.
//
// The mouse is the display's own, moved through XTest (xdotool) as a
// person's is: WebKit's driver drops a move or a wheel notch that comes
// while the page is busy, and moves its own pointer apart from the
// display's, which the pointer lock follows. Each mouse action waits until
// the page has taken its event.
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { spawn, execFile } = require('node:child_process');
const { promisify } = require('node:util');
const { decodePng, encodePng, crop } = require('./png');
const { domTouchscreen } = require('./dom_touchscreen');

const windowProgram = path.join(__dirname, 'webkit_window.py');
const elementKey = 'element-6066-11e4-a52e-4f735466cecf';

// W3C WebDriver's key values for the names puppeteer gives keys.
const keyValues = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Escape: '\uE00C', PageDown: '\uE00F',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', F3: '\uE033',
};
const keyValue = (name) => keyValues[name] || name;

const freePort = () => new Promise((resolve, reject) => {
  const server = net.createServer();
  server.on('error', reject);
  server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Counts of the mouse's events the page has taken, run in each document
// before the page's own scripts: pointer events, as the page may cancel a
// mouse's own.
const mouseEventTypes = ['pointermove', 'pointerdown', 'pointerup', 'wheel'];
const inputCounter = `(() => {
  const seen = window.kestrovalimMouseEvents = {};
  for (const type of ${JSON.stringify(mouseEventTypes)}) {
    seen[type] = 0;
    window.addEventListener(type, () => { ++seen[type]; }, true);
  }
})();`;

// One WebKitWebDriver and its session: a browser with one window.
async function startSession({ display, scale, withoutWebGl, initScripts, title, textSize }) {
  const port = await freePort();
  const scriptDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrovalim-webkit-'));
  const args = ['--automation', `--title=${title}`, `--text-size=${textSize}`, ...(withoutWebGl ? ['--without-webgl'] : [])];
  initScripts.forEach((script, i) => {
    const file = path.join(scriptDir, `init-${i}.js`);
    fs.writeFileSync(file, script);
    args.push(`--init-script=${file}`);
  });
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, DISPLAY: display, GDK_SCALE: String(scale), GDK_DPI_SCALE: '1' }, stdio: 'ignore',
  });
  const ended = () => {
    driver.kill();
    fs.rmSync(scriptDir, { recursive: true, force: true });
  };
  process.on('exit', ended);
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, url, body) => {
    const response = await fetch(base + url, {
      method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value && value.error) throw new Error(`WebDriver ${method} ${url}: ${value.error}: ${value.message}`);
    return value;
  };
  for (let tries = 0; ; ++tries) {
    try {
      await fetch(base + '/status');
      break;
    } catch (error) {
      if (tries > 300) throw new Error('WebKitWebDriver did not start: is webkit2gtk-driver installed?');
      await pause(50);
    }
  }
  const { sessionId } = await call('POST', '/session', { capabilities: { alwaysMatch: {
    'webkitgtk:browserOptions': { binary: windowProgram, args },
  } } });
  const session = `/session/${sessionId}`;
  return {
    call: (method, url, body) => call(method, session + url, body),
    async end() {
      await call('DELETE', session).catch(() => {});
      process.off('exit', ended);
      ended();
    },
  };
}

// A function of the page's run in it with its arguments, as puppeteer's
// evaluate does: what it returns (or resolves to) comes back, an error it
// throws is thrown here.
function pageScript(fn) {
  return `const done = arguments[arguments.length - 1];
    const args = Array.prototype.slice.call(arguments, 0, -1);
    Promise.resolve().then(() => (${fn}).apply(null, args)).then(
      (value) => done({ value: value === undefined ? null : value }),
      (error) => done({ error: String(error && error.message || error) }));`;
}

let windowsMade = 0;
function newWebKitPage(launchOptions, browser) {
  const title = `kestrovalim-webkit-${process.pid}-${++windowsMade}`;
  let session = null;
  let starting = null;
  let viewport = { width: 800, height: 600, deviceScaleFactor: 1 };
  const initScripts = [inputCounter];
  let mouseAt = { x: 0, y: 0 };
  const xdotool = (...args) => promisify(execFile)('xdotool', args, { env: { ...process.env, DISPLAY: launchOptions.display } });

  async function resize() {
    await session.call('POST', '/window/rect', { width: viewport.width, height: viewport.height });
  }
  async function started() {
    if (!starting) {
      starting = startSession({ ...launchOptions, scale: viewport.deviceScaleFactor || 1, initScripts, title })
        .then(async (s) => {
          session = s;
          await resize();
          // Where XTest's pointer meets the page: the window has no frame.
          const [x, y] = await s.call('POST', '/execute/sync', { script: 'return [screenX, screenY]', args: [] });
          if (x !== 0 || y !== 0) throw new Error(`the WebKit window is at (${x}, ${y}), not the screen's corner`);
          // A new window comes in front, unless another page was brought
          // there: then it opens behind it, as a link opened in the background.
          if (browser.front && browser.front !== page) await browser.front.bringToFront();
          return s;
        });
    }
    return starting;
  }
  async function call(method, url, body) {
    return (await started()).call(method, url, body);
  }
  async function evaluate(fn, ...args) {
    const result = await call('POST', '/execute/async', { script: pageScript(fn), args });
    if (result.error !== undefined) throw new Error(`Evaluation failed: ${result.error}`);
    return result.value;
  }
  const actions = (source) => call('POST', '/actions', { actions: [source] });
  const deviceScale = () => viewport.deviceScaleFactor || 1;
  const mouseEvents = () => evaluate(() => ({ ...window.kestrovalimMouseEvents }));
  // An XTest action, then a wait until the page has taken count more of
  // the event it makes.
  async function mouseAction(type, count, ...args) {
    const before = (await mouseEvents())[type];
    await xdotool(...args);
    const deadline = Date.now() + 30000;
    while ((await mouseEvents())[type] < before + count) {
      if (Date.now() > deadline) throw new Error(`the page did not take the ${type} of xdotool ${args.join(' ')}`);
      await pause(10);
    }
  }
  // The display's pointer to (x, y) CSS pixels of the view, unless it is
  // there already (where no event comes).
  async function pointerTo(x, y) {
    const [px, py] = [Math.round(x * deviceScale()), Math.round(y * deviceScale())];
    const { stdout } = await xdotool('getmouselocation', '--shell');
    const at = Object.fromEntries(stdout.trim().split('\n').map((line) => line.split('=')));
    if (Number(at.X) === px && Number(at.Y) === py) return;
    await mouseAction('pointermove', 1, 'mousemove', String(px), String(py));
  }
  const keyActions = (list) => actions({ type: 'key', id: 'keyboard', actions: list });
  // The elements a selector finds, as references the page's scripts take.
  const elements = async (selector) => (await call('POST', '/elements', { using: 'css selector', value: selector }));

  // ::-p-aria([name="N"][role="R"]): the elements whose role and name, as
  // the browser computes them for assistive technology, are those.
  async function byAria(selector) {
    const [, name, role] = selector.match(/^::-p-aria\(\[name=("(?:[^"\\]|\\.)*")\]\[role="([^"]*)"\]\)$/);
    const found = [];
    for (const element of await elements('*')) {
      const id = element[elementKey];
      const computedRole = await call('GET', `/element/${id}/computedrole`).catch(() => null);
      if (computedRole !== role) continue;
      if ((await call('GET', `/element/${id}/computedlabel`)) === JSON.parse(name)) found.push(element);
    }
    return found;
  }

  const page = {
    async setViewport(next) {
      if (session && (next.deviceScaleFactor || 1) !== (viewport.deviceScaleFactor || 1)) {
        throw new Error('a WebKit page keeps the device pixels it was opened with');
      }
      viewport = next;
      if (session) await resize();
    },
    async evaluateOnNewDocument(fn, ...args) {
      if (session || starting) throw new Error('a WebKit page takes its scripts before it is first used');
      initScripts.push(`(${fn}).apply(null, ${JSON.stringify(args)});`);
    },
    async goto(url) {
      await call('POST', '/url', { url });
    },
    title: () => call('GET', '/title'),
    evaluate,
    async $eval(selector, fn, ...args) {
      const [element] = await elements(selector);
      if (!element) throw new Error(`no element matches ${selector}`);
      return evaluate(fn, element, ...args);
    },
    async $$eval(selector, fn, ...args) {
      const found = selector.startsWith('::-p-aria(') ? await byAria(selector) : await elements(selector);
      // Each element an argument of its own: WebKit finds no element in an array.
      const n = found.length;
      return evaluate(`(...all) => (${fn})(all.slice(0, ${n}), ...all.slice(${n}))`, ...found, ...args);
    },
    async $(selector) {
      const [element] = await elements(selector);
      if (!element) return null;
      return {
        // The element's part of the view's screenshot: WebKit's own element
        // screenshots come from another part of the page.
        async screenshot() {
          const rect = await evaluate((e) => {
            const r = e.getBoundingClientRect();
            return [r.left, r.top, r.width, r.height].map((v) => Math.round(v * devicePixelRatio));
          }, element);
          return encodePng(crop(decodePng(await page.screenshot()), ...rect));
        },
        async dispose() {},
      };
    },
    screenshot: async () => Buffer.from(await call('GET', '/screenshot'), 'base64'),
    focus: (selector) => page.$eval(selector, (element) => element.focus()),
    // The window brought to the front of the screen, with the keyboard's focus.
    async bringToFront() {
      browser.front = page;
      await started();
      await xdotool('search', '--name', `^${title}$`, 'windowraise', 'windowfocus');
      const deadline = Date.now() + 30000;
      while (!(await evaluate(() => document.hasFocus()))) {
        if (Date.now() > deadline) throw new Error('the WebKit window did not take the focus');
        await pause(20);
      }
    },
    keyboard: {
      down: (key) => keyActions([{ type: 'keyDown', value: keyValue(key) }]),
      up: (key) => keyActions([{ type: 'keyUp', value: keyValue(key) }]),
      press: (key) => keyActions([{ type: 'keyDown', value: keyValue(key) }, { type: 'keyUp', value: keyValue(key) }]),
    },
    // WebKit's driver has no touch: fingers are the DOM's events (set below).
    touchscreen: null,
    mouse: {
      // As puppeteer's: in steps from where the mouse was.
      async move(x, y, { steps = 1 } = {}) {
        const from = mouseAt;
        mouseAt = { x, y };
        for (let step = 1; step <= steps; ++step) {
          await pointerTo(from.x + ((x - from.x) * step) / steps, from.y + ((y - from.y) * step) / steps);
        }
      },
      down: () => mouseAction('pointerdown', 1, 'mousedown', '1'),
      up: () => mouseAction('pointerup', 1, 'mouseup', '1'),
      async click(x, y) {
        await page.mouse.move(x, y);
        await mouseAction('pointerup', 1, 'click', '1');
      },
      // A notch of the wheel: forward (button 4) for a negative deltaY.
      wheel: ({ deltaY }) => mouseAction('wheel', 1, 'click', deltaY < 0 ? '4' : '5'),
    },
    async close() {
      const s = session || (starting && (await starting.catch(() => null)));
      if (s) await s.end();
      session = null;
      starting = Promise.reject(new Error('the page is closed'));
      starting.catch(() => {});
    },
  };
  page.touchscreen = domTouchscreen(page);
  return page;
}

// A WebKit browser for the tests: a maker of pages, each its own window.
// withoutWebGl: one that offers no WebGL at all. textSize: the default
// font's size in CSS pixels, the visitor's own text size.
function launchWebKit({ display, withoutWebGl = false, textSize = 16 }) {
  const pages = new Set();
  const browser = {
    front: null, // the page last brought to the front
    async newPage() {
      const page = newWebKitPage({ display, withoutWebGl, textSize }, browser);
      pages.add(page);
      const close = page.close;
      page.close = async () => {
        pages.delete(page);
        if (browser.front === page) browser.front = null;
        await close();
      };
      return page;
    },
    async close() {
      await Promise.all([...pages].map((page) => page.close()));
    },
  };
  return browser;
}

module.exports = { launchWebKit };
