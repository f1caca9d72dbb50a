// The server of ./run.sh --web (scripts/serve_site.py) on the built site:
// each file compressed as the browser asks, brotli before gzip, with the
// type of the file itself, and the same bytes once inflated. Requests from
// Node alone: no browser is needed to read headers.
const path = require('node:path');
const fs = require('node:fs');
const zlib = require('node:zlib');
const http = require('node:http');
const { spawn } = require('node:child_process');
const test = require('node:test');
const assert = require('node:assert');
const { siteDir } = require('./page');

const repo = path.resolve(__dirname, '..', '..');
let server;
let address;
test.before(async () => {
  server = spawn('python3', [path.join(repo, 'scripts', 'serve_site.py'), siteDir], { stdio: ['ignore', 'pipe', 'ignore'] });
  address = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const found = said.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) resolve(found[0]);
    });
    server.on('exit', (status) => reject(new Error(`the server ended with status ${status}: ${said}`)));
  });
});
test.after(() => server.kill());

function get(name, acceptEncoding, more = {}) {
  return new Promise((resolve, reject) => {
    const headers = { ...(acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding }), ...more };
    http.get(address + name, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

const inflate = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (bytes) => bytes };

test('each file of the site comes compressed as the browser asks, with its own type', async () => {
  const types = { 'index.html': 'text/html; charset=utf-8', 'index.js': 'text/javascript; charset=utf-8', 'index.wasm': 'application/wasm',
    'service_worker.js': 'text/javascript; charset=utf-8' };
  // Accept-Encoding | the coding sent
  const asks = [['gzip, deflate, br', 'br'], ['gzip, br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip', 'gzip'], ['identity', 'none'], [undefined, 'none']];
  for (const [name, type] of Object.entries(types)) {
    const original = fs.readFileSync(path.join(siteDir, name));
    for (const [asked, sent] of asks) {
      const answer = await get(name, asked);
      const what = `${name} for Accept-Encoding: ${asked}`;
      assert.strictEqual(answer.status, 200, what);
      assert.strictEqual(answer.headers['content-type'], type, what);
      assert.strictEqual(answer.headers['content-encoding'], sent === 'none' ? undefined : sent, what);
      assert.strictEqual(answer.headers.vary, 'Accept-Encoding', what);
      assert.ok(inflate[sent](answer.body).equals(original), what);
      if (sent !== 'none') assert.ok(answer.body.length < original.length, `${what}: smaller on the wire`);
    }
  }
  // The address of the folder is its page.
  assert.ok(inflate.br((await get('', 'br')).body).equals(fs.readFileSync(path.join(siteDir, 'index.html'))));
});

test('nothing but the site\'s own files is served', async () => {
  for (const name of ['index.wasm.br', 'index.js.gz', 'missing.js', '../CMakeCache.txt', '%2e%2e/CMakeCache.txt']) {
    assert.strictEqual((await get(name, 'br')).status, 404, name);
  }
});

// A second visit: the browser asks whether each file changed since the time
// the first answer gave, and for the same file gets a bare 304.
test('a file asked for again since it last changed comes back as a bare 304', async () => {
  const first = await get('index.wasm', 'br');
  const modified = first.headers['last-modified'];
  assert.strictEqual(new Date(modified).getTime(),
    Math.floor(fs.statSync(path.join(siteDir, 'index.wasm')).mtimeMs / 1000) * 1000, 'when the file last changed');
  const again = await get('index.wasm', 'br', { 'If-Modified-Since': modified });
  assert.deepStrictEqual([again.status, again.body.length], [304, 0], 'unchanged since');
  const earlier = new Date(new Date(modified).getTime() - 1000).toUTCString();
  const changed = await get('index.wasm', 'br', { 'If-Modified-Since': earlier });
  assert.strictEqual(changed.status, 200, 'changed since a second before');
  assert.ok(inflate.br(changed.body).equals(fs.readFileSync(path.join(siteDir, 'index.wasm'))));
  assert.strictEqual((await get('index.wasm', 'br', { 'If-Modified-Since': 'not a date' })).status, 200, 'no date: the file');
});
