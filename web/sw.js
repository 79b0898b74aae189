'use strict';
// The page fills and prunes its build's cache itself and reads the game's files from it
// (index.html); those it asks the network for, by their content's hash (?sha256=), pass by.
// Everything else, the page first, comes from the network, so that a new build shows at the
// next visit, and from the cache when the network does not answer, or not within a few
// seconds (a network that hangs).
const ESPERA_REDE_MS = 5000;
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => {
  const pedido = e.request;
  const url = new URL(pedido.url);
  if (pedido.method !== 'GET' || url.origin !== self.location.origin || url.searchParams.has('sha256')) return;
  const guardada = () => caches.match(pedido, { ignoreSearch: true });
  // A navigation's own request cannot be given options.
  const rede = fetch(pedido.mode === 'navigate' ? pedido.url : pedido, { cache: 'no-cache' });
  const demora = new Promise((pronto) => setTimeout(pronto, ESPERA_REDE_MS))
    .then(async () => (await guardada()) || rede);
  e.respondWith(Promise.race([rede, demora]).catch(async (erro) => {
    const resposta = await guardada();
    if (resposta) return resposta;
    throw erro;
  }));
});
