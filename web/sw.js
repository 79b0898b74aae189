'use strict';
// The page fills and prunes its build's cache itself (index.html); this only answers from that
// cache. A URL with its content's hash (?sha256=) never changes: it comes from the cache when it is
// there. Everything else, the page first, comes from the network so that a new build shows at
// the next visit, and from the cache only when the network does not answer.
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => {
  const pedido = e.request;
  if (pedido.method !== 'GET' || new URL(pedido.url).origin !== self.location.origin) return;
  if (new URL(pedido.url).searchParams.has('sha256')) {
    e.respondWith(caches.match(pedido).then((guardada) => guardada || fetch(pedido)));
  } else {
    // A navigation's own request cannot be given options.
    const url = pedido.mode === 'navigate' ? pedido.url : pedido;
    e.respondWith(fetch(url, { cache: 'no-cache' }).catch(async (erro) => {
      const guardada = await caches.match(pedido, { ignoreSearch: true });
      if (guardada) return guardada;
      throw erro;
    }));
  }
});
