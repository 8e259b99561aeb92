// Checks of what a person sees on a screen, computed in the page from the laid-out boxes and the
// computed styles: whether an element is inside the viewport, whether the document scrolls,
// the contrast of a text with what is really behind it, how many lines a piece of text takes,
// and the characters that need an emoji font the club's machines do not have.

// WCAG contrast ratio of two sRGB colours given as [r, g, b] in 0..255.
export function contrastRatio(a, b) {
  const luminance = ([r, g, b]) => {
    const c = [r, g, b].map((v) => {
      const s = v / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// Every visible element matched by `selector` that holds text of its own, with the contrast of its
// text colour against the opaque colour behind it: the backgrounds of the element and of its
// ancestors blended from the page's white upwards. A colour syntax the parser does not know
// throws, so that a new notation is noticed rather than skipped.
export async function contrasts(page, selector) {
  const found = await page.locator(selector).evaluateAll((els) => {
    const parse = (text) => {
      let m = text.match(/^rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:\s*[,/]\s*([\d.]+))?\s*\)$/);
      if (m) return [Number(m[1]), Number(m[2]), Number(m[3]), m[4] === undefined ? 1 : Number(m[4])];
      m = text.match(/^color\(srgb\s+([\d.e-]+)\s+([\d.e-]+)\s+([\d.e-]+)(?:\s*\/\s*([\d.]+))?\s*\)$/);
      if (m) return [Number(m[1]) * 255, Number(m[2]) * 255, Number(m[3]) * 255, m[4] === undefined ? 1 : Number(m[4])];
      throw new Error(`colour not understood: ${text}`);
    };
    const over = (top, under) => [0, 1, 2].map((i) => top[i] * top[3] + under[i] * (1 - top[3]));
    const ownText = (el) => [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.data.trim() !== '');
    return els.filter((el) => ownText(el) && el.checkVisibility()).map((el) => {
      const layers = [];
      for (let e = el; e; e = e.parentElement) layers.push(parse(getComputedStyle(e).backgroundColor));
      let behind = [255, 255, 255];
      for (const layer of layers.reverse()) behind = over(layer, behind);
      return { text: el.textContent.trim().slice(0, 60), fore: over(parse(getComputedStyle(el).color), behind), behind };
    });
  });
  return found.map((c) => ({ text: c.text, ratio: contrastRatio(c.fore, c.behind) }));
}

// The viewport, the document's scroll size, and the box of each selector (null when absent).
export async function layout(page, selectors = {}) {
  return page.evaluate((named) => {
    const boxes = {};
    for (const [name, sel] of Object.entries(named)) {
      const el = document.querySelector(sel);
      const r = el && el.getBoundingClientRect();
      boxes[name] = r ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height } : null;
    }
    const doc = document.documentElement;
    return {
      viewport: { width: window.innerWidth, height: window.innerHeight },
      scroll: { width: doc.scrollWidth, height: doc.scrollHeight },
      boxes,
    };
  }, selectors);
}

export function inside(box, viewport) {
  return box.width > 0 && box.height > 0 && box.left >= 0 && box.top >= 0
    && box.right <= viewport.width && box.bottom <= viewport.height;
}

export function intersect(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Where the glyphs of `text` are drawn inside the element matched by `selector`: the union box
// of the text's own rectangles (overflowing text included, unlike the element's box) and the
// number of lines they take. Null when the element does not show the text.
export async function textPlacement(page, selector, text) {
  return page.locator(selector).evaluate((root, wanted) => {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf(wanted);
      if (at < 0) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + wanted.length);
      const rects = [...range.getClientRects()].filter((r) => r.width > 0);
      const u = range.getBoundingClientRect();
      const tops = new Set(rects.map((r) => Math.round(r.top)));
      return { box: { left: u.left, top: u.top, right: u.right, bottom: u.bottom, width: u.width, height: u.height }, lines: tops.size };
    }
    return null;
  }, text);
}

// The visible text of `selector` that would need an emoji font (pictographs, dingbats used as
// icons): what the screen shows as an empty box where no such font is installed.
export async function pictographs(page, selector = 'body') {
  const text = await page.locator(selector).evaluate((el) => el.innerText);
  return [...text.matchAll(/\p{Extended_Pictographic}/gu)].map((m) => m[0]);
}
