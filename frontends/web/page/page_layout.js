// The picture's size on screen with "whole multiples": every pixel of the show becomes the same
// whole number of screen pixels across and the same whole number down, sharp and even, as large
// as fits, with bars around. The monitor showed both modes filling its 4:3 tube, so a pixel was
// taller than wide (6:5 in 320 x 200, 27:20 in 720 x 400); the number down is the whole number
// nearest that shape, or the other one next to it where only that fits. Pure arithmetic, so it is
// tested without a browser.
//
// source: {width, height} of the show's picture (320 x 200, or 720 x 400); room: {width, height}
// in screen (device) pixels. Returns {across, down, width, height} in screen pixels, or null
// where not even one screen pixel per show pixel fits.
export function wholeMultiple(source, room) {
  const tall = (3 / 4) * (source.width / source.height);  // a pixel's height over its width
  for (let across = Math.floor(room.width / source.width); across >= 1; --across) {
    const ideal = across * tall;
    const nearest = Math.max(1, Math.round(ideal));
    const other = Math.max(1, nearest > ideal ? Math.floor(ideal) : Math.ceil(ideal));
    for (const down of [nearest, other]) {
      if (down * source.height <= room.height) {
        return {across, down, width: across * source.width, height: down * source.height};
      }
    }
  }
  return null;
}
