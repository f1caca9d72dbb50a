// The web build's figures: the site's size after GNU gzip -9 (the same
// compressor as ./test.sh --web) and, in each browser engine (Chromium,
// Firefox ESR, WebKitGTK, as the web tests drive them), the time from
// navigation to the first frame and the main thread's time in each frame's
// callback over a few hundred frames, each beside two pages in the same
// engine, the three taken in turn each round: a bare WebGL 2 page (one
// canvas, a clear, nothing else), and the floor page, what any page that
// shows the scene must do (the same two images fetched and decoded by the
// browser, uploaded with mipmaps, one program, ten quads). Each load is a
// first visit in a browser started for it. Each ratio is the median of the
// rounds' own.
//   node bench/web_bench.js [SITE_DIR] [ENGINE...]
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const [siteArgument, ...engineArguments] = process.argv.slice(2);
if (siteArgument) process.env.KESTROVALIM_SITE = path.resolve(siteArgument);
const { engineNames, serveSite, launch, newPage } = require('../tests/web/page');
const engines = engineArguments.length ? engineArguments : Object.keys(engineNames);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// One page's first frame (seconds from navigation) and the mean time of a
// frame's callback (milliseconds), its first 30 frames left out: a first
// visit, in a browser of its own (nothing cached, no service worker, no
// compiled code or shaders from an earlier round) that is already open and
// has drawn with WebGL (it has shown warmUrl, a page of another origin).
async function measure(which, url, warmUrl) {
  const browser = await launch({ which });
  try {
    await measureIn(browser, warmUrl);
    return await measureIn(browser, url);
  } finally {
    await browser.close();
  }
}
async function measureIn(browser, url) {
  const page = await newPage(browser);
  // Each animation-frame callback timed on the main thread.
  await page.evaluateOnNewDocument(() => {
    const request = window.requestAnimationFrame.bind(window);
    window.frameTimes = [];
    window.requestAnimationFrame = (callback) => request((time) => {
      const start = performance.now();
      callback(time);
      window.frameTimes.push([start, performance.now() - start]);
    });
  });
  await page.goto(url);
  const deadline = Date.now() + 120000;
  let times = [];
  while (Date.now() < deadline) {
    times = await page.evaluate(() => window.frameTimes);
    if (times.length >= 330) break;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  await page.close();
  if (times.length < 330) throw new Error(`${url} drew ${times.length} frames in 120 s`);
  // The mean, not the median: Firefox's clock counts whole milliseconds, and
  // only an average of such counts comes to a frame's fraction of one.
  const frames = times.slice(30).map((t) => t[1]);
  return { firstFrame: times[0][0] / 1000, perFrame: frames.reduce((sum, t) => sum + t, 0) / frames.length };
}

(async () => {
  const siteDir = process.env.KESTROVALIM_SITE || path.resolve(__dirname, '../build-web/site');
  let gzipBytes = 0;
  for (const name of fs.readdirSync(siteDir)) {
    if (/\.(gz|br)$/.test(name)) continue; // the site's own compressed forms
    gzipBytes += execFileSync('gzip', ['-9', '-c', path.join(siteDir, name)], { maxBuffer: 1 << 30 }).length;
  }
  const site = await serveSite();
  const bare = await serveSite({ dir: path.join(__dirname, 'bare_webgl2') });
  // The floor page beside the site's own copies of the images.
  const floorDir = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'floor_webgl2-'));
  fs.copyFileSync(path.join(__dirname, 'floor_webgl2', 'index.html'), path.join(floorDir, 'index.html'));
  fs.cpSync(path.resolve(__dirname, '../web/resources'), path.join(floorDir, 'resources'), { recursive: true });
  const floor = await serveSite({ dir: floorDir });
  console.log(`site after GNU gzip -9, file by file        ${gzipBytes} bytes (${(gzipBytes / 1024).toFixed(1)} KiB)`);
  const row = (name, rounds, key, unit, digits) => {
    const page = median(rounds.map((r) => r.site[key]));
    const against = (which) => `${which} page ${median(rounds.map((r) => r[which][key])).toFixed(digits)} ${unit}` +
      ` (${median(rounds.map((r) => r.site[key] / r[which][key])).toFixed(2)} times)`;
    console.log(`  ${name.padEnd(42)} ${page.toFixed(digits)} ${unit}; ${against('floor')}, ${against('bare')}`);
  };
  // The bare page again, from another origin, opens each browser.
  const warmer = await serveSite({ dir: path.join(__dirname, 'bare_webgl2') });
  const warm = warmer.url + 'index.html';
  for (const which of engines) {
    const rounds = [];
    for (let round = 0; round < 5; ++round) {
      rounds.push({
        site: await measure(which, site.url + 'index.html', warm),
        floor: await measure(which, floor.url + 'index.html', warm),
        bare: await measure(which, bare.url + 'index.html', warm),
      });
    }
    console.log(`${engineNames[which] || which}:`);
    row('navigation to first frame (median of 5)', rounds, 'firstFrame', 's', 3);
    row('main thread per frame (mean of 300 frames)', rounds, 'perFrame', 'ms', 3);
  }
  site.close();
  bare.close();
  warmer.close();
  floor.close();
  fs.rmSync(floorDir, { recursive: true });
})();
