// The game's palette, shared by the generator and the asset tests.
#pragma once

namespace paleta {

struct Cor {
  int r, g, b;
};

// Outlines and text.
constexpr Cor TINTA{44, 36, 66};
// Light panels where the game writes its own black text.
constexpr Cor PAPEL{255, 252, 243};
constexpr Cor CREME{255, 244, 222};
constexpr Cor AREIA{244, 226, 196};

constexpr Cor CORAL{240, 98, 96};
constexpr Cor SOL{255, 201, 72};
constexpr Cor MENTA{96, 200, 160};
constexpr Cor LAVANDA{166, 136, 224};
constexpr Cor MARINHO{46, 72, 138};
constexpr Cor CEU{120, 196, 230};
constexpr Cor TURQUESA{58, 170, 178};

// Buttons: a tangerine face used by nothing else near them, so a click area can be told apart.
constexpr Cor BOTAO_FACE{255, 140, 40};
constexpr Cor BOTAO_BRILHO{255, 178, 96};
constexpr Cor BOTAO_LABIO{206, 92, 18};

// Flags on the people's badges.
constexpr Cor TRANS_AZUL{91, 206, 250};
constexpr Cor TRANS_ROSA{245, 169, 184};
constexpr Cor GQ_LILAS{181, 126, 220};
constexpr Cor GQ_VERDE{74, 129, 35};
constexpr Cor BRANCO{255, 255, 255};

}  // namespace paleta
