// The web build's figures in headless Chromium: the site's size after GNU
// gzip -9 (the same compressor as ./test.sh --web), the time from navigation
// to the first frame, and the main thread's time in each frame's callback
// over a few hundred frames.
//   node bench/web_bench.js [SITE_DIR]
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
if (process.argv[2]) process.env.KESTROVALIM_SITE = path.resolve(process.argv[2]);
const { serveSite, launch, newPage } = require('../tests/web/page');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

(async () => {
  const siteDir = process.env.KESTROVALIM_SITE || path.resolve(__dirname, '../build-web/site');
  let gzipBytes = 0;
  for (const name of fs.readdirSync(siteDir)) {
    gzipBytes += execFileSync('gzip', ['-9', '-c', path.join(siteDir, name)], { maxBuffer: 1 << 30 }).length;
  }
  const site = await serveSite();
  const browser = await launch();
  const firstFrames = [];
  const perFrame = [];
  for (let round = 0; round < 5; ++round) {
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
    await page.goto(site.url + 'index.html');
    const deadline = Date.now() + 120000;
    let times = [];
    while (Date.now() < deadline) {
      times = await page.evaluate(() => window.frameTimes);
      if (times.length >= 330) break;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    firstFrames.push(times[0][0] / 1000);
    perFrame.push(median(times.slice(30).map((t) => t[1])));
    await page.close();
  }
  await browser.close();
  site.close();
  console.log(`site after GNU gzip -9, file by file        ${gzipBytes} bytes (${(gzipBytes / 1024).toFixed(1)} KiB)`);
  console.log(`navigation to first frame (median of 5)     ${median(firstFrames).toFixed(3)} s`);
  console.log(`main thread per frame (median, 300 frames)  ${median(perFrame).toFixed(3)} ms`);
})();
