'use strict';
// The page fills and prunes its build's cache itself and reads the game's files from it
// (index.html); those it asks the network for, by their content's hash (?sha256=), pass by.
// Everything else, the page first, comes from the network, so that a new build shows at the
// next visit, and from the cache only when the network does not answer.
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => {
  const pedido = e.request;
  const url = new URL(pedido.url);
  if (pedido.method !== 'GET' || url.origin !== self.location.origin || url.searchParams.has('sha256')) return;
  // A navigation's own request cannot be given options.
  const rede = fetch(pedido.mode === 'navigate' ? pedido.url : pedido, { cache: 'no-cache' });
  e.respondWith(rede.catch(async (erro) => {
    const guardada = await caches.match(pedido, { ignoreSearch: true });
    if (guardada) return guardada;
    throw erro;
  }));
});
