#include "Jogo.h"

#include "Layout.h"
#include "Regras.h"
#include "Textos.h"

std::atomic<int> tempoPause{0};
std::atomic<int> tempoFase{0};
std::atomic<bool> exit_program{false};

void fechar() { exit_program = true; }
void timer_Pause() { tempoPause++; }
void timer_Fase() { tempoFase++; }

namespace {

// Only the left button alone counts.
bool pressionado(const Area& a) {
  return mouse_b == 1 && mouse_x >= a.x1 && mouse_x <= a.x2 && mouse_y >= a.y1 && mouse_y <= a.y2;
}

int preto() { return makecol(0, 0, 0); }

void mostra(Jogo& j) { draw_sprite(screen, j.buffer, 0, 0); }

// One door key: the first routing rule that fits dispatches the front person; if none fits,
// the press is one error. The latch is asked last, so only the action it triggers uses it.
void portaPressionada(Jogo& j, int tipoPorta) {
  j.verifica = false;
  for (const RegraPorta& regra : REGRAS_PORTA) {
    if (categoria(j.f1.get_primeiroDaFila()) != regra.categoria) continue;
    if (regra.porta != QUALQUER_PORTA && tipoPorta != regra.porta) continue;
    if (!j.t1.situacao()) continue;
    j.score += PONTOS;
    j.f1.retira_elemento();
    j.verifica = true;
  }
  if (!j.verifica && j.t1.situacao()) j.errou++;
}

}  // namespace

void blocoInstrucoes(Jogo& j, const Recursos& r) {
  draw_sprite(j.buffer, r.telaInstrucoes, 0, 0);
  draw_sprite(j.buffer, r.botao2, X_BOTAO2, Y_BOTAO2);
  if (pressionado(INICIAR)) {
    j.jogando = CONTAGEM;
    tempoPause = 0;
  }
  if (pressionado(IR_IDENTIDADE)) j.jogando = IDENTIDADE;
  mostra(j);
}

void blocoContagem(Jogo& j, const Recursos& r) {
  draw_sprite(j.buffer, r.telaTransicao, 0, 0);
  // Each test reads the counter afresh, as the timer may tick between them.
  for (int t = 0; t < FIM_CONTAGEM; t++)
    if (tempoPause == t)
      textout_centre_ex(j.buffer, r.fonte, TEXTOS_CONTAGEM[t], SCREEN_W / 2 + DX_CONTAGEM,
                        Y_CONTAGEM, preto(), -1);
  // At the end or after: a pass slower than a second must not leave the countdown stuck.
  if (tempoPause >= FIM_CONTAGEM) j.jogando = PREPARA_FASE;
  mostra(j);
}

void blocoPreparaFase(Jogo& j) {
  for (j.aux = 0; j.aux < PESSOAS_POR_FASE * j.fase; j.aux++) {
    int x = rand() % CODIGOS_PESSOA;
    j.f1.insere_elemento(x);
  }
  j.b1.novoBanheiro();
  j.b1.geraBanheiro();
  tempoFase = 0;
  j.jogando = JOGANDO;
}

void blocoJogo(Jogo& j, const Recursos& r) {
  draw_sprite(j.buffer, r.telaJogo, 0, 0);
  j.f1.desenha_pessoa(j.buffer, r.mulher, r.homem, r.mulherTrans, r.homemTrans, r.genderqueer);
  j.b1.desenhaBanheiro(j.buffer, r.cor1, r.cor2, r.cor3, r.placaM1, r.placaM2, r.placaM3, r.placaH1,
                       r.placaH2, r.placaH3);
  draw_sprite(j.buffer, r.barraTempo, PASSO_BARRA * tempoFase, 0);
  draw_sprite(j.buffer, r.barra, 0, 0);
  draw_sprite(j.buffer, r.quadrado, X_ERRO2, Y_ERRO);
  draw_sprite(j.buffer, r.quadrado, X_ERRO1, Y_ERRO);

  if (key[KEY_D]) portaPressionada(j, j.b1.get_banheiroDir());
  if (key[KEY_A]) portaPressionada(j, j.b1.get_banheiroEsq());
  if (!key[KEY_D] && !key[KEY_A]) j.t1.naoPressionado();

  if (j.errou == 1) draw_sprite(j.buffer, r.erro, X_ERRO1, Y_ERRO);
  if (j.errou == 2) {
    draw_sprite(j.buffer, r.erro, X_ERRO1, Y_ERRO);
    draw_sprite(j.buffer, r.erro, X_ERRO2, Y_ERRO);
  }
  if (j.errou == LIMITE_ERROS) j.perdeu = true;
  // At the limit or after: a pass slower than a tick must not skip it and never end the phase.
  if (tempoFase >= LIMITE_TEMPO) j.perdeu = true;
  if (j.f1.get_tamanhoAtual() == 0) {
    j.fase++;
    j.jogando = CONTAGEM;
    tempoPause = 0;
  }
  textprintf_ex(j.buffer, r.fonte, X_SCORE, Y_SCORE, preto(), -1, FORMATO_SCORE, j.score);
  mostra(j);
  clear_bitmap(j.buffer);
}

void blocoGameOver(Jogo& j, const Recursos& r) {
  draw_sprite(j.buffer, r.telaGameOver, 0, 0);
  textprintf_centre_ex(j.buffer, r.fonte, X_SCORE_FINAL, Y_SCORE_FINAL, preto(), -1,
                       FORMATO_PONTUACAO, j.score);
  draw_sprite(j.buffer, r.botao, X_BOTAO, Y_BOTAO);
  if (pressionado(REINICIAR)) {
    for (j.aux = 0; j.aux < PESSOAS_POR_FASE * j.fase; j.aux++) j.f1.retira_elemento();
    j.jogando = INSTRUCOES;
    j.fase = 1;
    j.errou = 0;
    j.perdeu = false;
    j.score = 0;
    j.verifica = false;
  }
  mostra(j);
}

void blocoIdentidade(Jogo& j, const Recursos& r) {
  draw_sprite(j.buffer, r.telaIdentidade, 0, 0);
  draw_sprite(j.buffer, r.botao, X_BOTAO, Y_BOTAO);
  if (pressionado(VOLTAR)) j.jogando = INSTRUCOES;
  mostra(j);
}

void passo(Jogo& j, const Recursos& r) {
  if (key[KEY_ESC]) fechar();
  if (j.jogando == INSTRUCOES) blocoInstrucoes(j, r);
  if (j.jogando == CONTAGEM) blocoContagem(j, r);
  if (j.jogando == PREPARA_FASE) blocoPreparaFase(j);
  if (j.jogando == JOGANDO && !j.perdeu) blocoJogo(j, r);
  if (j.perdeu) blocoGameOver(j, r);
  if (j.jogando == IDENTIDADE) blocoIdentidade(j, r);
}
