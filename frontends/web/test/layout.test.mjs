// The picture's size with "whole multiples" (web/page/page_layout.js), without a browser.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {test} from 'node:test';

const source = fs.readFileSync(new URL('../page/page_layout.js', import.meta.url), 'utf8');
const {wholeMultiple} = await import('data:text/javascript,' + encodeURIComponent(source));

test('the largest whole multiple that fits, pixels as near the monitor\'s shape as can be', () => {
  const graphics = {width: 320, height: 200}, text = {width: 720, height: 400};
  const cases = [
    // [source, room width, room height, across, down]
    [graphics, 800, 620, 2, 2],      // 640 x 400: 2.4 rows a column rounds to 2
    [graphics, 1920, 1000, 4, 5],    // 1280 x 1000
    [graphics, 1920, 1200, 5, 6],    // 1600 x 1200: exactly 4:3
    [graphics, 1170, 2200, 3, 4],    // a phone upright at 3 screen pixels a CSS pixel
    [graphics, 1170, 700, 3, 3],     // 4 rows a pixel do not fit: the whole number below
    [graphics, 2532, 950, 4, 4],     // the same phone on its side: 1280 x 800
    [graphics, 320, 200, 1, 1],
    [text, 800, 620, 1, 1],          // 720 x 400
    [text, 1920, 1000, 2, 2],        // 1440 x 800: 3 rows a pixel (2.7) do not fit
    [text, 2880, 1700, 3, 4],        // 4 across needs 5 or 6 down (5.4): neither fits
  ];
  for (const [src, width, height, across, down] of cases) {
    const got = wholeMultiple(src, {width, height});
    assert.ok(got, `${src.width}x${src.height} in ${width}x${height}`);
    assert.deepEqual([got.across, got.down], [across, down], `${src.width}x${src.height} in ${width}x${height}`);
    assert.deepEqual([got.width, got.height], [across * src.width, down * src.height]);
    assert.ok(got.width <= width && got.height <= height);
  }
  // Too small for one screen pixel a pixel: no whole multiple.
  assert.equal(wholeMultiple(graphics, {width: 319, height: 600}), null);
  assert.equal(wholeMultiple(graphics, {width: 600, height: 199}), null);
});
