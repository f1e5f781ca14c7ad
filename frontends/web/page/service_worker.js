// Keeps the page working without a network after its first visit: its files (the page, its
// scripts, intro.wasm with the built-in show in it, the manifest and the icon) are kept in the
// browser's cache when the page is first opened. Each is still fetched from the site first, so a
// new version arrives as soon as the site has it (and the cache takes it); only when the site
// cannot be reached does the kept copy answer. Shows fetched by ?show= are left to the network.
const kCache = 'intro-page-1';
const kFiles = ['index.html', 'intro_config.js', 'intro.js', 'intro.wasm', 'intro_page.js',
                'page_embedding.js', 'page_keys.js', 'page_layout.js', 'page_words.js',
                'speaker_worklet.js', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  const old = (key) => key.startsWith('intro-page-') && key !== kCache;
  e.waitUntil(caches.keys()
      .then((keys) => Promise.all(keys.filter(old).map((key) => caches.delete(key))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  const scope = new URL(self.registration.scope);
  if (e.request.method !== 'GET' || url.origin !== scope.origin ||
      !url.pathname.startsWith(scope.pathname)) {
    return;
  }
  // The page itself, whatever its address asks for (?show=, ?autoplay=), is index.html.
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '' && e.request.mode === 'navigate') name = 'index.html';
  if (!kFiles.includes(name) || (name !== 'index.html' && url.search)) return;
  e.respondWith(fetch(e.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      e.waitUntil(caches.open(kCache).then((cache) => cache.put(name, copy)));
    }
    return response;
  }, () => caches.open(kCache).then((cache) => cache.match(name)).then((kept) => kept ?? Response.error())));
});
