// The page's service worker: it keeps one build's files in a cache of that build's own, so a second visit
// starts without the network. A new build's worker fills a new cache while the old pages play on, takes over
// when they are gone, and deletes the old cache whole: a page never mixes the files of two builds.
// tools/web/pack.mjs writes the build's version and its files in.
const kVersion = '__VERSION__';
const kFiles = __FILES__;
const kCache = 'torvane-' + kVersion;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('torvane-') && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The build's files from the cache, the network for anything else. Any address of the page (its query
// carries a command line on this machine) is the same page.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const navigation = request.mode === 'navigate';
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(navigation ? './' : request, { ignoreSearch: navigation }))
    .then((hit) => hit || fetch(request)));
});
