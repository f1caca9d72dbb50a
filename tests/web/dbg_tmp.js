const { serveSite, launch, newPage, screens } = require('./page.js');
(async () => {
  const site = await serveSite();
  const browser = await launch({ coarsePointer: true });
  const page = await newPage(browser, { screen: screens.tablet, withoutPointerLock: true });
  await page.goto(site.url + 'index.html');
  await new Promise(r => setTimeout(r, 3000));
  const f = () => page.evaluate(() => { const e = document.activeElement; return (e && (e.getAttribute('data-key') || e.id || e.nodeName)) + ' hasFocus=' + document.hasFocus(); });
  for (let i = 0; i < 10; ++i) { await page.keyboard.press('Tab'); console.log('tab', await f()); }
  for (let i = 0; i < 10; ++i) { await page.keyboard.down('Shift'); await page.keyboard.press('Tab'); await page.keyboard.up('Shift'); console.log('stab', await f()); }
  for (const sel of ['::-p-aria([name="Forward"][role="button"])', '::-p-aria([role="application"])', '::-p-aria([role="status"])']) {
    try { const h = await page.$$(sel); console.log(sel, h.length, h.length && await h[0].evaluate(e => e.id || e.getAttribute('data-key'))); } catch (e) { console.log(sel, 'ERR', e.message); }
  }
  await browser.close(); site.close();
})();
