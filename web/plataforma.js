// The page's side of plataforma.c. The page (index.html) hands each game, in its Module: the
// canvas, a queue of input events it fills (`eventos`), the map from key names to the library's
// scancodes this fills (`teclas`), the sample rate of its sound, 0 without (`taxaSom`), and
// its AudioContext (`audio()`).
mergeInto(LibraryManager.library, {
  plataforma_tela: function (largura, altura) {
    var canvas = Module['canvas'];
    canvas.width = largura;
    canvas.height = altura;
    Module['contexto2d'] = canvas.getContext('2d', { alpha: false });
    Module['quadro'] = Module['contexto2d'].createImageData(largura, altura);
  },

  // A frame of the game, the canvas's new picture or null when it is the same as the last.
  // It is copied into the one picture the page keeps: WebKitGTK 2.50 keeps hold of far more
  // than a frame for each picture made over the game's memory, and its web process grew by
  // hundreds of MB a second in play until its memory check killed it.
  plataforma_mostra: function (rgba, largura, altura) {
    if (rgba) {
      var quadro = Module['quadro'];
      quadro.data.set(HEAPU8.subarray(rgba, rgba + largura * altura * 4));
      Module['contexto2d'].putImageData(quadro, 0, 0);
    }
    if (Module['aoQuadro']) Module['aoQuadro']();
  },

  // Back to the browser until its next animation frame, where it shows the frame just put on
  // the canvas, as a desktop compositor shows a window's at the display's refresh. A hidden
  // tab has no animation frames: there a zero timer wakes the game, which the browser slows
  // down as it slows a covered window's, and the timers still count, so that a countdown or a
  // phase ends on time. The wake-up goes through the runtime's own callback wrapper, which
  // ends the runtime when the game's main has returned.
  plataforma_espera_quadro__deps: ['$safeSetTimeout', '$callUserCallback', '$runtimeKeepalivePush',
                                   '$runtimeKeepalivePop'],
  plataforma_espera_quadro: function () {
    return Asyncify.handleSleep(function (acorda) {
      if (document.hidden) return safeSetTimeout(acorda, 0);
      var feito = false;
      function vai() {
        if (feito) return;
        feito = true;
        document.removeEventListener('visibilitychange', escondida);
        runtimeKeepalivePop();
        callUserCallback(acorda);
      }
      function escondida() {
        if (document.hidden) setTimeout(vai, 0);
      }
      runtimeKeepalivePush();
      document.addEventListener('visibilitychange', escondida);
      requestAnimationFrame(vai);
    });
  },

  plataforma_define_tecla: function (codigo, scancode) {
    Module['teclas'][UTF8ToString(codigo)] = scancode;
  },

  // Fills campos[0..3] with the oldest event: [1 key down | 2 key up, scancode] or
  // [3, x, y, buttons]; 0 when there is none.
  plataforma_evento: function (campos) {
    var e = Module['eventos'].shift();
    if (!e) return 0;
    for (var i = 0; i < 4; i++) HEAP32[(campos >> 2) + i] = e[i] | 0;
    return 1;
  },

  // The sample rate, or 0 in a browser without sound. The page makes its AudioContext at the
  // first click or key (`audio()` gives it, or null before), at that rate.
  plataforma_som_inicia: function () {
    if (!Module['taxaSom']) return 0;
    Module['somLigado'] = true;
    Module['somAte'] = 0;
    return Module['taxaSom'];
  },

  // How many buffers of `quadros` frames to mix now to stay 0.2 s ahead; none while the page
  // may not play yet. Each game has a gain node of its own on the page's context, so that the
  // game's end silences everything it scheduled.
  plataforma_som_falta: function (quadros) {
    var a = Module['audio']();
    if (!a || a.state !== 'running' || !Module['somLigado']) return 0;
    if (!Module['somSaida']) {
      Module['somSaida'] = a.createGain();
      Module['somSaida'].connect(a.destination);
    }
    var agora = a.currentTime;
    if (Module['somAte'] < agora + 0.01) Module['somAte'] = agora + 0.05;
    var falta = agora + 0.2 - Module['somAte'];
    return falta > 0 ? Math.ceil((falta * Module['taxaSom']) / quadros) : 0;
  },

  // Interleaved 16-bit stereo from the mixer, played right after what came before. The buffer
  // is at the mixer's rate, which Web Audio converts: an engine may run its context at a rate
  // of its own (WebKit's older webkitAudioContext takes none), and the tune must not change
  // pitch there.
  plataforma_som_toca: function (amostras, quadros) {
    var a = Module['audio']();
    var taxa = Module['taxaSom'];
    var buffer = a.createBuffer(2, quadros, taxa);
    var esquerda = buffer.getChannelData(0);
    var direita = buffer.getChannelData(1);
    var base = amostras >> 1;
    for (var i = 0; i < quadros; i++) {
      esquerda[i] = HEAP16[base + 2 * i] / 32768;
      direita[i] = HEAP16[base + 2 * i + 1] / 32768;
    }
    var fonte = a.createBufferSource();
    fonte.buffer = buffer;
    fonte.connect(Module['somSaida']);
    fonte.start(Module['somAte']);
    Module['somAte'] += quadros / taxa;
  },

  plataforma_som_fim: function () {
    Module['somLigado'] = false;
    if (Module['somSaida']) Module['somSaida'].disconnect();
    Module['somSaida'] = null;
  },
});
