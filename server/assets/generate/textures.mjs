// Builds every texture of the assets bundle from the catalogue, art.json and the
// game-icons set. Output: ../bundle/textures/<name>.png (the directory is rebuilt).
//
// Pipeline per picture: an SVG is composed here (gradients, filters, icon paths),
// rasterised with rsvg-convert, then quantised with pngquant and recompressed with
// optipng. The wood tile is drawn with ImageMagick. Everything is seeded from the
// texture's name, so two runs produce the same bytes.
//
// Usage: node textures.mjs [--only name,name,...] [--keep-svg DIR]

import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const assets = path.resolve(here, "..");
const outDir = path.join(assets, "bundle", "textures");
const require = createRequire(path.join(here, "package.json"));
const iconSet = require("@iconify-json/game-icons/icons.json");

const catalogue = JSON.parse(fs.readFileSync(path.join(assets, "catalogue.json"), "utf8"));
const art = JSON.parse(fs.readFileSync(path.join(here, "art.json"), "utf8"));

// ImageMagick's real binary; a wrapper earlier in PATH may flatten transparency.
const MAGICK = fs.existsSync("/usr/bin/convert") ? "/usr/bin/convert" : "convert";

const args = process.argv.slice(2);
const only = args.includes("--only") ? new Set(args[args.indexOf("--only") + 1].split(",")) : null;
const keepSvg = args.includes("--keep-svg") ? args[args.indexOf("--keep-svg") + 1] : null;

// ---------------------------------------------------------------------------
// Names

/** Splits a type key into words: at '_', '-', ' ' (dropped), lower→upper,
 *  lower→digit, upper→digit, digit→lower, digit→upper, and before the last
 *  capital of an acronym that is followed by a lower-case letter. */
export function words(text) {
  const lo = (c) => c >= "a" && c <= "z";
  const up = (c) => c >= "A" && c <= "Z";
  const dg = (c) => c >= "0" && c <= "9";
  const out = [];
  let cur = "";
  const cs = [...text];
  for (let i = 0; i < cs.length; i++) {
    const c = cs[i];
    if (c === "_" || c === "-" || c === " ") {
      if (cur) out.push(cur);
      cur = "";
      continue;
    }
    if (cur) {
      const p = cs[i - 1];
      const n = cs[i + 1];
      const split =
        (lo(p) && up(c)) || (lo(p) && dg(c)) || (up(p) && dg(c)) ||
        (dg(p) && lo(c)) || (dg(p) && up(c)) || (up(p) && up(c) && n !== undefined && lo(n));
      if (split) {
        out.push(cur);
        cur = "";
      }
    }
    cur += c;
  }
  if (cur) out.push(cur);
  return out;
}
export const snake = (ty) => words(ty).map((w) => w.toLowerCase()).join("_");

// ---------------------------------------------------------------------------
// Small helpers

function hash32(text) {
  let h = 0x811c9dc5;
  for (const b of Buffer.from(text, "utf8")) {
    h ^= b;
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h;
}
function rng(seed) {
  let x = seed >>> 0 || 0x9e3779b9;
  return () => {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    return x / 4294967296;
  };
}
const rgb = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
const hex = (c) => "#" + c.map((v) => Math.max(0, Math.min(255, Math.round(v))).toString(16).padStart(2, "0")).join("");
const mix = (a, b, t) => { const A = rgb(a), B = rgb(b); return hex(A.map((v, i) => v + (B[i] - v) * t)); };
const f = (v) => Number(v.toFixed(2)).toString();

function icon(name) {
  let ic = iconSet.icons[name];
  if (!ic && iconSet.aliases?.[name]) ic = iconSet.icons[iconSet.aliases[name].parent];
  if (!ic) throw new Error(`icon "${name}" is not in the game-icons set`);
  if ((ic.width ?? iconSet.width ?? 512) !== 512) throw new Error(`icon "${name}" is not 512 wide`);
  // The paths are painted by the group that holds them.
  return ic.body.replace(/\s?fill="currentColor"/g, "");
}

/** An icon placed in a box: x, y, size in target pixels (icons are 512 units). */
const place = (name, x, y, size, extra = "") =>
  `<g transform="translate(${f(x)} ${f(y)}) scale(${f(size / 512)})" ${extra}>${icon(name)}</g>`;

// ---------------------------------------------------------------------------
// Rasterising

const work = fs.mkdtempSync(path.join(os.tmpdir(), "brasswick-tex-"));
const made = new Map(); // name -> bytes

// One thread each: threaded noise and quantisation would not repeat byte for byte.
const toolEnv = { ...process.env, MAGICK_THREAD_LIMIT: "1", OMP_NUM_THREADS: "1" };
function run(cmd, argv) {
  execFileSync(cmd, argv, { stdio: ["ignore", "ignore", "pipe"], env: toolEnv });
}

function optimise(png, { quantise = true } = {}) {
  if (quantise) {
    // 256-colour palette with dithering; skip when the loss would be visible.
    try {
      run("pngquant", ["--force", "--skip-if-larger", "--strip", "--speed", "1", "--quality", "65-95", "--output", png, png]);
    } catch (e) {
      if (e.status !== 98 && e.status !== 99) throw e;
    }
  }
  run("optipng", ["-quiet", "-o2", "-strip", "all", png]);
}

function fromSvg(name, svg, w, h, opts = {}) {
  if (only && !only.has(name)) return;
  const svgPath = path.join(work, `${name}.svg`);
  const png = path.join(work, `${name}.png`);
  fs.writeFileSync(svgPath, svg);
  if (keepSvg) fs.copyFileSync(svgPath, path.join(keepSvg, `${name}.svg`));
  run("rsvg-convert", ["-w", String(w), "-h", String(h), "-f", "png", "-o", png, svgPath]);
  optimise(png, opts);
  store(name, png);
}

function store(name, png) {
  if (name.startsWith("_card_")) throw new Error(`texture name ${name} uses the reserved face prefix`);
  if (made.has(name)) throw new Error(`texture ${name} is produced twice`);
  made.set(name, fs.readFileSync(png));
}

const svgDoc = (w, h, defs, body) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">\n<defs>${defs}</defs>\n${body}\n</svg>\n`;

// ---------------------------------------------------------------------------
// Card art: a square scene, family ground, faint backdrop, light rays, the
// figure lit from the top left with a glow in the card's accent colour.

function rays(cx, cy, n, radius, width, phase) {
  let d = "";
  for (let i = 0; i < n; i++) {
    const a0 = phase + (i / n) * 2 * Math.PI;
    const a1 = a0 + (Math.PI / n) * width;
    d += `M${f(cx)} ${f(cy)}L${f(cx + radius * Math.cos(a0))} ${f(cy + radius * Math.sin(a0))}L${f(cx + radius * Math.cos(a1))} ${f(cy + radius * Math.sin(a1))}Z`;
  }
  return `<path d="${d}"/>`;
}

function motes(seed, count, size, w, h) {
  const r = rng(seed);
  let s = "";
  for (let i = 0; i < count; i++) {
    const x = r() * w, y = r() * h, rad = (0.7 + r() * 2.1) * size, op = 0.2 + r() * 0.6;
    s += `<circle cx="${f(x)}" cy="${f(y)}" r="${f(rad)}" opacity="${f(op)}"/>`;
  }
  return s;
}

/** Filter that lights a silhouette: outer glow, drop shadow, specular sheen, inner rim. */
function figureFilter(id, accent, glowBlur, scale = 1) {
  const rim = mix(accent, "#000000", 0.7);
  return `
 <filter id="${id}" x="-25%" y="-25%" width="150%" height="150%" color-interpolation-filters="sRGB">
   <feGaussianBlur in="SourceAlpha" stdDeviation="${f(glowBlur)}" result="blur"/>
   <feFlood flood-color="${accent}" flood-opacity="0.75"/><feComposite in2="blur" operator="in" result="glow"/>
   <feGaussianBlur in="SourceAlpha" stdDeviation="${f(3 * scale)}" result="b2"/>
   <feSpecularLighting in="b2" surfaceScale="${f(4 * scale)}" specularConstant="0.9" specularExponent="18" lighting-color="#ffffff" result="sheen"><fePointLight x="${f(60 * scale)}" y="${f(10 * scale)}" z="${f(160 * scale)}"/></feSpecularLighting>
   <feComposite in="sheen" in2="SourceAlpha" operator="in" result="sheenIn"/>
   <feComposite in="SourceGraphic" in2="sheenIn" operator="arithmetic" k1="0" k2="1" k3="0.35" k4="0" result="lit"/>
   <feOffset in="SourceAlpha" dx="${f(-3 * scale)}" dy="${f(-4 * scale)}" result="io"/><feComposite in="SourceAlpha" in2="io" operator="out" result="rimA"/>
   <feGaussianBlur in="rimA" stdDeviation="${f(1.5 * scale)}" result="rimB"/><feFlood flood-color="${rim}" flood-opacity="0.7"/><feComposite in2="rimB" operator="in"/><feComposite in2="SourceAlpha" operator="in" result="inner"/>
   <feOffset in="SourceAlpha" dx="${f(3 * scale)}" dy="${f(5 * scale)}" result="off"/><feGaussianBlur in="off" stdDeviation="${f(3 * scale)}" result="sh"/>
   <feFlood flood-color="#000" flood-opacity="0.65"/><feComposite in2="sh" operator="in" result="shadow"/>
   <feMerge><feMergeNode in="glow"/><feMergeNode in="shadow"/><feMergeNode in="lit"/><feMergeNode in="inner"/></feMerge>
 </filter>`;
}

const figureFill = (id, accent) => `
 <linearGradient id="${id}" x1="0.1" y1="0" x2="0.9" y2="1">
   <stop offset="0" stop-color="${mix(accent, "#ffffff", 0.6)}"/><stop offset="0.3" stop-color="${mix(accent, "#ffffff", 0.2)}"/>
   <stop offset="0.65" stop-color="${accent}"/><stop offset="1" stop-color="${mix(accent, "#000000", 0.55)}"/>
 </linearGradient>`;

function artFamily(card) {
  if (card.kinds.includes("Hero")) return "Hero";
  return card.kinds[0];
}

function cardArt(card) {
  const S = 240;
  const look = art.cards[card.ty];
  if (!look) throw new Error(`art.json has no picture for card ${card.ty}`);
  const fam = art.families[artFamily(card)];
  const seed = hash32(card.ty);
  const r = rng(seed);
  const accent = look.accent;
  const ground = fam.ground;
  const light = mix(ground, "#ffffff", 0.35), dark = mix(ground, "#000000", 0.75);
  const aLight = mix(accent, "#ffffff", 0.55);
  const ink = mix(accent, "#000000", 0.8);
  const backdropX = -40 + r() * 30, backdropFlip = r() < 0.5;
  const defs = `
 <radialGradient id="bg" cx="50%" cy="42%" r="72%"><stop offset="0" stop-color="${light}"/><stop offset="0.5" stop-color="${ground}"/><stop offset="1" stop-color="${dark}"/></radialGradient>
 <radialGradient id="vig" cx="50%" cy="50%" r="71%"><stop offset="0.55" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-color="#000" stop-opacity="0.7"/></radialGradient>
 <radialGradient id="halo" cx="50%" cy="50%" r="50%"><stop offset="0" stop-color="${aLight}" stop-opacity="0.55"/><stop offset="0.45" stop-color="${accent}" stop-opacity="0.22"/><stop offset="1" stop-color="${accent}" stop-opacity="0"/></radialGradient>
 <radialGradient id="rm" cx="50%" cy="49%" r="50%"><stop offset="0.2" stop-color="#fff"/><stop offset="1" stop-color="#000"/></radialGradient>
 <mask id="raymask"><rect width="${S}" height="${S}" fill="url(#rm)"/></mask>
 ${figureFill("fill", accent)}
 <filter id="tex" x="0" y="0" width="100%" height="100%"><feTurbulence type="fractalNoise" baseFrequency="0.035" numOctaves="4" seed="${seed % 997}"/><feColorMatrix type="matrix" values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0.9 0 0 0 -0.35"/></filter>
 <filter id="grain" x="0" y="0" width="100%" height="100%"><feTurbulence type="fractalNoise" baseFrequency="0.8" numOctaves="2" seed="${(seed >>> 10) % 997}"/><feColorMatrix type="matrix" values="0 0 0 0 1  0 0 0 0 1  0 0 0 0 1  0 0 0 0.18 -0.04"/></filter>
 <filter id="blur2" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1.6"/></filter>
 <filter id="soft" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="6"/></filter>
 ${figureFilter("fx", accent, 9)}`;
  const backdrop = backdropFlip
    ? `<g transform="translate(${f(S - backdropX)} 10) scale(-1 1)">${place(fam.backdrop, 0, 0, 300, `fill="${dark}" opacity="0.5" filter="url(#blur2)"`)}</g>`
    : place(fam.backdrop, backdropX, 10, 300, `fill="${dark}" opacity="0.5" filter="url(#blur2)"`);
  const body = `
<rect width="${S}" height="${S}" fill="url(#bg)"/>
<rect width="${S}" height="${S}" filter="url(#tex)" opacity="0.55"/>
${backdrop}
<g opacity="0.16" fill="${aLight}" mask="url(#raymask)">${rays(120, 118, 18, 220, 0.6, r() * Math.PI)}</g>
<circle cx="120" cy="118" r="105" fill="url(#halo)"/>
<ellipse cx="120" cy="214" rx="80" ry="14" fill="#000" opacity="0.45" filter="url(#soft)"/>
<g filter="url(#fx)">${place(look.icon, 24, 22, 192, `fill="url(#fill)" stroke="${ink}" stroke-width="16" stroke-linejoin="round" paint-order="stroke"`)}</g>
<g fill="${aLight}" filter="url(#blur2)">${motes(seed + 11, 22, 1, S, S)}</g>
<rect width="${S}" height="${S}" filter="url(#grain)"/>
<rect width="${S}" height="${S}" fill="url(#vig)"/>`;
  return svgDoc(S, S, defs, body);
}

// ---------------------------------------------------------------------------
// Emblems: an icon on a transparent ground, lit like the card figures, for
// items, families, menu icons and buttons.

function emblem({ iconName, colour, size = 128, pad = 0.1, glow = null, stroke = 14, transform = "", light = 1 }) {
  const S = size;
  const k = S / 240; // filter distances were tuned on the 240 px card art
  const inner = S * (1 - 2 * pad);
  const defs = `${figureFill("fill", colour)}
 ${figureFilter("fx", glow ?? colour, 9 * k, k * light)}
 ${glow ? `<radialGradient id="halo" cx="50%" cy="50%" r="50%"><stop offset="0" stop-color="${glow}" stop-opacity="0.55"/><stop offset="0.6" stop-color="${glow}" stop-opacity="0.18"/><stop offset="1" stop-color="${glow}" stop-opacity="0"/></radialGradient>` : ""}`;
  const ink = mix(colour, "#000000", 0.82);
  const body = `${glow ? `<circle cx="${S / 2}" cy="${S / 2}" r="${S / 2}" fill="url(#halo)"/>` : ""}
<g filter="url(#fx)"><g transform="${transform}">${place(iconName, S * pad, S * pad, inner, `fill="url(#fill)" stroke="${ink}" stroke-width="${stroke}" stroke-linejoin="round" paint-order="stroke"`)}</g></g>`;
  return svgDoc(S, S, defs, body);
}

// ---------------------------------------------------------------------------
// Hand-drawn pieces

function borderBar() {
  // 240 x 8 on the face; the same picture is stretched for the timer and bid bars.
  const W = 240, H = 8;
  const defs = `<linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
   <stop offset="0" stop-color="#fff2b8"/><stop offset="0.35" stop-color="#e0a83a"/><stop offset="0.7" stop-color="#9a6418"/><stop offset="1" stop-color="#4a2e08"/></linearGradient>
  <linearGradient id="sheen" x1="0" y1="0" x2="1" y2="0">
   <stop offset="0" stop-color="#fff" stop-opacity="0"/><stop offset="0.5" stop-color="#fff" stop-opacity="0.35"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></linearGradient>`;
  const body = `<rect width="${W}" height="${H}" fill="url(#g)"/>
<rect width="${W}" height="${H / 2}" fill="url(#sheen)"/>
<rect x="0" y="0" width="${W}" height="${H}" fill="none" stroke="#3a2406" stroke-width="1"/>`;
  return svgDoc(W, H, defs, body);
}

function cardBack() {
  const W = 256, H = 392;
  const gold = "#e8b850";
  const defs = `
 <radialGradient id="bg" cx="50%" cy="45%" r="75%"><stop offset="0" stop-color="#3a2a6e"/><stop offset="0.6" stop-color="#1e1640"/><stop offset="1" stop-color="#0c0a1c"/></radialGradient>
 <linearGradient id="gold" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#fff0b0"/><stop offset="0.4" stop-color="${gold}"/><stop offset="1" stop-color="#8a5a14"/></linearGradient>
 <pattern id="lattice" width="24" height="24" patternUnits="userSpaceOnUse" patternTransform="rotate(45 128 196)">
   <path d="M0 12H24M12 0V24" stroke="#c9a0ff" stroke-width="1" stroke-opacity="0.22"/><circle cx="12" cy="12" r="2" fill="#c9a0ff" fill-opacity="0.25"/></pattern>
 <radialGradient id="medal" cx="50%" cy="40%" r="60%"><stop offset="0" stop-color="#4e3a92"/><stop offset="1" stop-color="#161030"/></radialGradient>
 <radialGradient id="glow" cx="50%" cy="50%" r="50%"><stop offset="0" stop-color="#ffd070" stop-opacity="0.55"/><stop offset="1" stop-color="#ffd070" stop-opacity="0"/></radialGradient>
 <filter id="tex" x="0" y="0" width="100%" height="100%"><feTurbulence type="fractalNoise" baseFrequency="0.05" numOctaves="4" seed="7"/><feColorMatrix type="matrix" values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0.8 0 0 0 -0.3"/></filter>
 ${figureFilter("fx", "#ffd070", 6, 0.9)}
 ${figureFill("fill", gold)}`;
  const corner = (x, y, rot) =>
    `<g transform="translate(${x} ${y}) rotate(${rot})">${place("star-formation", -14, -14, 28, `fill="url(#gold)"`)}</g>`;
  const body = `
<rect x="0" y="0" width="${W}" height="${H}" rx="18" fill="url(#bg)"/>
<rect x="0" y="0" width="${W}" height="${H}" rx="18" filter="url(#tex)" opacity="0.6"/>
<rect x="14" y="14" width="${W - 28}" height="${H - 28}" rx="10" fill="url(#lattice)"/>
<rect x="4" y="4" width="${W - 8}" height="${H - 8}" rx="15" fill="none" stroke="url(#gold)" stroke-width="5"/>
<rect x="14" y="14" width="${W - 28}" height="${H - 28}" rx="10" fill="none" stroke="url(#gold)" stroke-width="2"/>
<rect x="20" y="20" width="${W - 40}" height="${H - 40}" rx="8" fill="none" stroke="#e8b850" stroke-opacity="0.5" stroke-width="1"/>
${corner(30, 30, 0)}${corner(W - 30, 30, 90)}${corner(30, H - 30, 270)}${corner(W - 30, H - 30, 180)}
<circle cx="128" cy="196" r="96" fill="url(#glow)"/>
<path d="M128 96 L210 196 L128 296 L46 196 Z" fill="url(#medal)" stroke="url(#gold)" stroke-width="4"/>
<path d="M128 110 L198 196 L128 282 L58 196 Z" fill="none" stroke="#e8b850" stroke-opacity="0.6" stroke-width="1.5"/>
<g filter="url(#fx)">${place("crossed-swords", 78, 146, 100, `fill="url(#fill)" stroke="#3a2406" stroke-width="14" paint-order="stroke"`)}</g>
<text x="128" y="62" text-anchor="middle" font-family="Play" font-weight="bold" font-size="26" letter-spacing="3" fill="url(#gold)" stroke="#2a1a04" stroke-width="0.8">BRASSWICK</text>
<text x="128" y="346" text-anchor="middle" font-family="Play" font-weight="bold" font-size="13" letter-spacing="4" fill="#e8b850" fill-opacity="0.75">DUEL OF CARDS</text>`;
  return svgDoc(W, H, defs, body);
}

function fireball() {
  // Heading up: the client turns it towards its flight direction.
  const S = 128;
  const defs = `
 <radialGradient id="core" cx="50%" cy="32%" r="40%"><stop offset="0" stop-color="#ffffff"/><stop offset="0.3" stop-color="#fff6a0"/><stop offset="0.6" stop-color="#ffb020"/><stop offset="1" stop-color="#ff4000" stop-opacity="0"/></radialGradient>
 <linearGradient id="tail" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffd040"/><stop offset="0.5" stop-color="#ff6010" stop-opacity="0.8"/><stop offset="1" stop-color="#a01000" stop-opacity="0"/></linearGradient>
 <filter id="b" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="3"/></filter>
 <filter id="b2" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1.2"/></filter>`;
  const body = `
<path d="M64 14 C92 22 96 58 80 84 C74 96 70 110 64 124 C58 110 54 96 48 84 C32 58 36 22 64 14 Z" fill="url(#tail)" filter="url(#b)"/>
<path d="M64 24 C82 30 84 56 74 74 C70 82 67 92 64 104 C61 92 58 82 54 74 C44 56 46 30 64 24 Z" fill="#ffe070" opacity="0.8" filter="url(#b2)"/>
<circle cx="64" cy="44" r="34" fill="url(#core)"/>
<circle cx="64" cy="40" r="12" fill="#ffffff" opacity="0.9" filter="url(#b2)"/>`;
  return svgDoc(S, S, defs, body);
}

function arrowRight() {
  const S = 128;
  const defs = `${figureFill("fill", "#f0c040")}${figureFilter("fx", "#ffd870", 5, 0.55)}`;
  const body = `<g filter="url(#fx)"><path d="M14 46 H70 V20 L116 64 L70 108 V82 H14 Z" fill="url(#fill)" stroke="#3a2406" stroke-width="6" stroke-linejoin="round"/></g>`;
  return svgDoc(S, S, defs, body);
}

function sortTriangle(up) {
  const S = 48;
  const defs = `${figureFill("fill", "#f0c040")}`;
  const d = up ? "M24 8 L42 38 H6 Z" : "M24 40 L42 10 H6 Z";
  const body = `<path d="${d}" fill="url(#fill)" stroke="#2b2a28" stroke-width="3" stroke-linejoin="round"/>`;
  return svgDoc(S, S, defs, body);
}

/** 48 x 48 cursor; its hot spot is the top-left corner, where the client puts the mouse. */
function cursor(iconName, colour, rotate, shift = [0, 0]) {
  const S = 48;
  const defs = `${figureFill("fill", colour)}
 <filter id="sh" x="-30%" y="-30%" width="160%" height="160%"><feOffset in="SourceAlpha" dx="1.5" dy="2"/><feGaussianBlur stdDeviation="1.2"/><feComponentTransfer><feFuncA type="linear" slope="0.6"/></feComponentTransfer><feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>`;
  const body = `<g filter="url(#sh)"><g transform="translate(${shift[0]} ${shift[1]}) rotate(${rotate} 24 24)">${place(iconName, 1, 1, 46, `fill="url(#fill)" stroke="#111" stroke-width="26" stroke-linejoin="round" paint-order="stroke"`)}</g></g>`;
  return svgDoc(S, S, defs, body);
}

function woodTile(name) {
  if (only && !only.has(name)) return;
  // Seamless: the grain comes from noise blurred with wrapping edges and from
  // sine terms whose periods divide the tile; plank seams sit at y = 0 and 64.
  const png = path.join(work, `${name}.png`);
  run(MAGICK, [
    "-seed", "4242", "-size", "128x128", "xc:gray50", "+noise", "Random", "-colorspace", "Gray",
    "-virtual-pixel", "tile", "-motion-blur", "0x30+0", "-motion-blur", "0x30+180", "-auto-level",
    // growth rings: three per plank height, bent by the streak noise
    "-fx", "0.45*u + 0.55*(0.5+0.5*sin(2*pi*(3*j/64 + 1.2*u)))",
    "-virtual-pixel", "tile", "-blur", "0x0.5",
    "(", "-size", "128x128", "xc:white", "-fill", "gray15", "-draw", "rectangle 0,0 127,1", "-draw", "rectangle 0,64 127,65",
    "-fill", "gray55", "-draw", "rectangle 0,2 127,2", "-draw", "rectangle 0,66 127,66",
    "-fill", "gray20", "-draw", "rectangle 40,2 41,63", "-draw", "rectangle 104,66 105,127", ")",
    "-compose", "Multiply", "-composite",
    "(", "-size", "1x256", "gradient:#4a2e17-#b88a5c", ")", "-clut",
    "-define", "png:exclude-chunks=date,time", "-strip", `PNG24:${png}`,
  ]);
  optimise(png, { quantise: true });
  store(name, png);
}

// ---------------------------------------------------------------------------
// What the bundle carries

const fixed = {
  cursor_active: () => fromSvg("cursor_active", cursor("pointing", "#fff4d0", 180, [-3, -7]), 48, 48, { quantise: false }),
  cursor_pick: () => fromSvg("cursor_pick", cursor("grab", "#f0d8b0", 0), 48, 48, { quantise: false }),
  medal: () => fromSvg("medal", emblem({ iconName: "medal", colour: "#f0b830", glow: "#ffd870" }), 128, 128),
  coin: () => fromSvg("coin", emblem({ iconName: "crown-coin", colour: "#ffc830", pad: 0.06, stroke: 12 }), 128, 128),
  coins: () => fromSvg("coins", emblem({ iconName: "coins", colour: "#ffc830", glow: "#ffe080" }), 128, 128),
  pvp_icon: () => fromSvg("pvp_icon", emblem({ iconName: "crossed-swords", colour: "#d8e2ee", glow: "#ff5030" }), 128, 128),
  loot_bag: () => fromSvg("loot_bag", emblem({ iconName: "swap-bag", colour: "#c08850", glow: "#ffd060" }), 128, 128),
  fireball: () => fromSvg("fireball", fireball(), 128, 128),
  bg_wood_dark: () => woodTile("bg_wood_dark"),
  border: () => fromSvg("border", borderBar(), 240, 8, { quantise: false }),
  card_back: () => fromSvg("card_back", cardBack(), 256, 392),
  upgrade: () => fromSvg("upgrade", emblem({ iconName: "upgrade", colour: "#58e070", size: 64, pad: 0.08, stroke: 18 }), 64, 64),
  sort_up: () => fromSvg("sort_up", sortTriangle(true), 48, 48, { quantise: false }),
  sort_down: () => fromSvg("sort_down", sortTriangle(false), 48, 48, { quantise: false }),
  hammer: () => fromSvg("hammer", emblem({ iconName: "flat-hammer", colour: "#e0b060", size: 64, pad: 0.06, stroke: 18 }), 64, 64),
  arrow: () => fromSvg("arrow", arrowRight(), 128, 128),
  item_unknown: () => fromSvg("item_unknown", emblem({ iconName: "uncertainty", colour: "#b8b0d0", glow: "#8070c0" }), 128, 128),
};

function main() {
  fs.mkdirSync(outDir, { recursive: true });

  for (const build of Object.values(fixed)) build();

  for (const [kind, fam] of Object.entries(art.families)) {
    const name = "kind_" + kind.toLowerCase();
    fromSvg(name, emblem({ iconName: fam.kind_icon, colour: fam.kind_colour, size: 64, pad: 0.06, stroke: 20 }), 64, 64);
  }

  const itemTypes = new Set(catalogue.items.map((i) => i.ty));
  for (const item of catalogue.items) {
    const look = art.items[item.ty];
    if (!look) throw new Error(`art.json has no picture for item ${item.ty}`);
    const glow = art.item_tiers[String(item.tier)] ?? art.item_tiers["1"];
    fromSvg("item_" + snake(item.ty), emblem({ iconName: look.icon, colour: look.colour, glow }), 128, 128);
    for (const [ing] of item.recipe ?? []) if (!itemTypes.has(ing)) throw new Error(`item ${item.ty} needs unknown item ${ing}`);
  }

  const cardNames = new Map();
  for (const card of catalogue.cards) {
    const name = snake(card.ty);
    if (cardNames.has(name)) throw new Error(`cards ${card.ty} and ${cardNames.get(name)} share the texture ${name}`);
    cardNames.set(name, card.ty);
    if (only && !only.has(name)) continue;
    fromSvg(name, cardArt(card), 240, 240);
  }

  // Replace the directory's pictures only when everything was built.
  if (!only) {
    for (const old of fs.readdirSync(outDir)) if (old.endsWith(".png")) fs.unlinkSync(path.join(outDir, old));
  }
  let total = 0;
  for (const [name, bytes] of [...made].sort()) {
    fs.writeFileSync(path.join(outDir, `${name}.png`), bytes);
    total += bytes.length;
  }
  fs.rmSync(work, { recursive: true, force: true });
  console.log(`textures: ${made.size} pictures, ${(total / 1024).toFixed(0)} KiB`);
}

main();
