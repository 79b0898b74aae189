"""The game as a player installs it: `cmake --install` into a scratch prefix, the launcher,
the desktop entry, the game started from / under Xvfb, and the Debian package cpack makes.

Run by CTest (tests/install/CMakeLists.txt), which passes the build's paths in the environment.
"""

import fnmatch
import gzip
import os
import re
import shlex
import shutil
import struct
import subprocess
import unittest

import catalogo
import harness

NOME = "fila-banheiro"
BUILD_DIR = os.environ.get("BUILD_DIR", "")
SCRATCH = os.environ.get("SCRATCH", "")


def ambiente_ok():
    faltam = [
        v
        for v in ("BUILD_DIR", "CMAKE", "CPACK", "LISTA_RECURSOS", "SCRATCH")
        if not os.environ.get(v)
    ]
    if faltam:
        raise unittest.SkipTest("run through ctest: %s not set" % ", ".join(faltam))


def pasta_nova(nome):
    """An empty scratch folder for one test (left in place afterwards, for a look on failure)."""
    p = os.path.join(SCRATCH, nome)
    shutil.rmtree(p, ignore_errors=True)
    os.makedirs(p)
    return p


def executa(*args, **kw):
    r = subprocess.run(args, capture_output=True, text=True, stdin=subprocess.DEVNULL, **kw)
    if r.returncode != 0:
        raise AssertionError(
            "%s exited %d:\n%s%s" % (" ".join(args), r.returncode, r.stdout, r.stderr)
        )
    return r.stdout


def instala(prefixo):
    executa(os.environ["CMAKE"], "--install", BUILD_DIR, "--prefix", prefixo)
    return prefixo


def recursos():
    """The files the game loads, as the game itself lists them."""
    return executa(os.environ["LISTA_RECURSOS"]).split()


def tamanhos_icones():
    """The icon sizes the asset generator drew, e.g. ['16x16', '48x48', ...]."""
    raiz = os.path.join(BUILD_DIR, "icons", "hicolor")
    return sorted(
        t
        for t in (os.listdir(raiz) if os.path.isdir(raiz) else [])
        if os.path.isfile(os.path.join(raiz, t, "apps", NOME + ".png"))
    )


def esperados(prefixo):
    """Every file an install under `prefixo` must hold, and nothing else."""
    p = prefixo.rstrip("/")
    s = {
        p + "/games/" + NOME,
        p + "/lib/games/%s/%s" % (NOME, NOME),
        p + "/lib/games/%s/patches.dat" % NOME,
        p + "/share/applications/%s.desktop" % NOME,
        p + "/share/doc/%s/copyright" % NOME,
        p + "/share/doc/%s/changelog.gz" % NOME,
        p + "/share/man/man6/%s.6.gz" % NOME,
    }
    s |= {p + "/share/games/%s/%s" % (NOME, a) for a in recursos()}
    s |= {p + "/share/icons/hicolor/%s/apps/%s.png" % (t, NOME) for t in tamanhos_icones()}
    return s


def arquivos(raiz):
    """Every file and link under `raiz`, as absolute paths."""
    achados = set()
    for pasta, _, nomes in os.walk(raiz):
        achados |= {os.path.join(pasta, n) for n in nomes}
    return achados


def tamanho_png(caminho):
    with open(caminho, "rb") as f:
        cabeca = f.read(24)
    if cabeca[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("%s is not a PNG" % caminho)
    return "%dx%d" % struct.unpack(">II", cabeca[16:24])


def entrada(caminho):
    """The [Desktop Entry] group of a desktop file as a dict."""
    campos, grupo = {}, None
    with open(caminho, encoding="utf-8") as f:
        for linha in f:
            linha = linha.strip()
            if linha.startswith("["):
                grupo = linha
            elif grupo == "[Desktop Entry]" and "=" in linha and not linha.startswith("#"):
                chave, valor = linha.split("=", 1)
                campos[chave.strip()] = valor.strip()
    return campos


def le_xpm(caminho):
    """(w, h, pixels) of an XPM as the generator writes it: 0xRRGGBB per pixel, None where
    the icon is transparent."""
    with open(caminho) as f:
        linhas = [l.split('"')[1] for l in f if l.startswith('"')]
    w, h, n, cpp = map(int, linhas[0].split())
    cores = {}
    for l in linhas[1 : 1 + n]:
        codigo, valor = l[:cpp], l[cpp:].split()[1]
        cores[codigo] = None if valor == "None" else int(valor[1:], 16)
    px = [cores[l[x : x + cpp]] for l in linhas[1 + n : 1 + n + h] for x in range(0, w * cpp, cpp)]
    return w, h, px


def copyright_dep5(texto):
    """The paragraphs of a machine-readable copyright file, as dicts of field -> value."""
    paragrafos, atual, campo = [], {}, None
    for linha in texto.split("\n") + [""]:
        if not linha.strip():
            if atual:
                paragrafos.append(atual)
            atual, campo = {}, None
        elif linha[0] in " \t":
            atual[campo] += "\n" + linha.strip()
        else:
            campo, valor = linha.split(":", 1)
            atual[campo] = valor.strip()
    return paragrafos


class Instalacao(unittest.TestCase):
    """cmake --install: the program apart from its data, the launcher, the entry, the icons."""

    @classmethod
    def setUpClass(cls):
        ambiente_ok()
        cls.prefixo = instala(os.path.join(pasta_nova("instalacao"), "prefixo com espaco"))

    def test_files_in_the_debian_game_layout_and_nothing_else(self):
        self.assertIn("48x48", tamanhos_icones(), "the asset generator drew no 48x48 icon")
        self.assertEqual(arquivos(self.prefixo), esperados(self.prefixo))
        p = self.prefixo
        for programa in ("games/" + NOME, "lib/games/%s/%s" % (NOME, NOME)):
            self.assertTrue(os.access(os.path.join(p, programa), os.X_OK), programa)
        for dado in ["lib/games/%s/patches.dat" % NOME] + [
            "share/games/%s/%s" % (NOME, a) for a in recursos()
        ]:
            modo = os.stat(os.path.join(p, dado)).st_mode & 0o777
            self.assertEqual(modo, 0o644, dado)

    def test_licences_changelog_and_manual_are_installed(self):
        doc = os.path.join(self.prefixo, "share/doc", NOME)
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
            texto = f.read()
        licencas = {
            p["License"].split("\n")[0]: p["License"]
            for p in copyright_dep5(texto)
            if "License" in p and "Files" not in p
        }
        # Each licence with its text; GPL-2 through the copy every Debian system has.
        trechos = {
            "Expat": "Permission is hereby granted, free of charge",
            "OFL-1.1": "SIL OPEN FONT LICENSE Version 1.1",
            "GPL-2": "/usr/share/common-licenses/GPL-2",
            "Allegro-gift-ware": "Allegro is gift-ware",
        }
        for nome, trecho in trechos.items():
            with self.subTest(licence=nome):
                self.assertIn(nome, licencas)
                self.assertIn(trecho, licencas[nome])
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt", encoding="utf-8") as f:
            self.assertRegex(f.readline(), r"^%s \([0-9.]+\) " % NOME)
        with gzip.open(os.path.join(self.prefixo, "share/man/man6", NOME + ".6.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith(".TH FILA-BANHEIRO 6 "))

    def test_readme_removal_leaves_no_file_of_a_home_install(self):
        casa = pasta_nova("casa com espaco")
        instala(os.path.join(casa, ".local"))
        with open(
            os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md"),
            encoding="utf-8",
        ) as f:
            readme = f.read()
        bloco = re.search(r"To remove it from `~/.local`:\n\n```\n(.*?)```", readme, re.S)
        self.assertTrue(bloco, "the README's removal commands")
        executa("bash", "-euc", bloco.group(1), env=dict(os.environ, HOME=casa))
        self.assertEqual(arquivos(casa), set())

    def test_installed_assets_are_the_built_ones(self):
        for a in recursos():
            with open(os.path.join(BUILD_DIR, "game", a), "rb") as construido:
                with open(os.path.join(self.prefixo, "share/games", NOME, a), "rb") as instalado:
                    self.assertTrue(construido.read() == instalado.read(), a)

    def test_icons_have_the_size_of_their_folder(self):
        for t in tamanhos_icones():
            png = os.path.join(self.prefixo, "share/icons/hicolor", t, "apps", NOME + ".png")
            self.assertEqual(tamanho_png(png), t)

    def test_desktop_entry_validates_and_starts_the_installed_launcher(self):
        caminho = os.path.join(self.prefixo, "share/applications", NOME + ".desktop")
        r = subprocess.run(["desktop-file-validate", caminho], capture_output=True, text=True)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        e = entrada(caminho)
        self.assertEqual(e["Type"], "Application")
        self.assertEqual(e["Name"], "Fila do Banheiro")
        self.assertEqual(e["Categories"].rstrip(";").split(";"), ["Game", "ArcadeGame"])
        self.assertEqual(e["Icon"], NOME)
        self.assertEqual(e.get("Terminal"), "false")
        self.assertEqual(shlex.split(e["Exec"]), [os.path.join(self.prefixo, "games", NOME)])
        self.assertEqual(e.get("StartupWMClass"), NOME)


class Lancador(unittest.TestCase):
    """The launcher's own work, with a stand-in game where the real one would need a display."""

    def setUp(self):
        ambiente_ok()
        self.pasta = pasta_nova("lancador-" + self._testMethodName)
        self.prefixo = instala(os.path.join(self.pasta, "prefixo"))
        self.lancador = os.path.join(self.prefixo, "games", NOME)
        self.dados = os.path.join(self.prefixo, "share/games", NOME)
        self.programa = os.path.join(self.prefixo, "lib/games", NOME, NOME)

    def roda(self, comando, args=()):
        return subprocess.run(
            [comando, *args],
            cwd="/",
            capture_output=True,
            text=True,
            stdin=subprocess.DEVNULL,
            timeout=30,
        )

    def troca_programa(self):
        """Puts a stand-in that reports where it runs, its arguments, and exits 7."""
        with open(self.programa, "w") as f:
            f.write('#!/bin/sh\necho "pasta=$(pwd)"\necho "args=$*"\nexit 7\n')

    def test_runs_the_game_in_its_data_folder_and_passes_its_status(self):
        self.troca_programa()
        # Straight, through a symbolic link in another folder, and by name on the PATH.
        ligacao = os.path.join(self.pasta, "bin", NOME)
        os.makedirs(os.path.dirname(ligacao))
        os.symlink(self.lancador, ligacao)
        caminho = os.path.dirname(ligacao) + os.pathsep + os.environ.get("PATH", "")
        for comando, env in ((self.lancador, None), (ligacao, None), (NOME, {"PATH": caminho})):
            with self.subTest(comando=comando):
                r = subprocess.run(
                    [comando, "um", "dois"],
                    cwd="/",
                    capture_output=True,
                    text=True,
                    stdin=subprocess.DEVNULL,
                    timeout=30,
                    env=dict(os.environ, **(env or {})),
                )
                self.assertEqual(
                    (r.returncode, r.stdout, r.stderr),
                    (7, "pasta=%s\nargs=um dois\n" % self.dados, ""),
                )

    def test_says_what_is_missing(self):
        casos = (
            ("data folder", self.dados, "the game's data folder %s is missing" % self.dados),
            ("game program", self.programa, "the game program %s is missing" % self.programa),
        )
        for nome, apaga, mensagem in casos:
            with self.subTest(nome):
                shutil.rmtree(self.prefixo)
                instala(self.prefixo)
                (shutil.rmtree if os.path.isdir(apaga) else os.remove)(apaga)
                r = self.roda(self.lancador)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stdout, "")
                self.assertEqual(r.stderr, "%s: %s; reinstall the game\n" % (NOME, mensagem))


class Janela(harness.GameTestCase):
    """The installed game started by name from / shows its instructions screen; Esc ends it."""

    def setUp(self):
        ambiente_ok()
        super().setUp()
        self.prefixo = instala(os.path.join(pasta_nova("janela"), "prefixo"))

    def test_instructions_screen_from_the_launcher_then_esc(self):
        dados = os.path.join(self.prefixo, "share/games", NOME)
        tela = harness.load_bmp(os.path.join(dados, catalogo.FILE_OF["telaInstrucoes"]))
        caminho = os.path.join(self.prefixo, "games") + os.pathsep + os.environ.get("PATH", "")
        g = self.start_game(exe=NOME, cwd="/", env={"PATH": caminho})

        def igual(shot, margem=0.99):
            # The pointer is parked in the bottom-right corner; mask-pink pixels are not drawn.
            iguais = total = 0
            for y in range(0, 600, 4):
                for x in range(0, 800, 4):
                    esperado = tela.pixel(x, y)
                    if esperado == harness.MASK or (x >= 770 and y >= 570):
                        continue
                    total += 1
                    iguais += shot.pixel(x, y) == esperado
            return iguais >= margem * total

        g.wait_for(igual, 10, "the instructions screen")
        # The window is the menu entry's: same class, and the generator's icon.
        entrada_menu = entrada(os.path.join(self.prefixo, "share/applications", NOME + ".desktop"))
        classe = self.xvfb.run("xprop", "-id", str(g.window), "WM_CLASS").decode()
        self.assertEqual(re.findall(r'"([^"]*)"', classe), [entrada_menu["StartupWMClass"]] * 2)
        self.assertEqual(
            self.xvfb.conn.icon(g.window),
            le_xpm(os.path.join(BUILD_DIR, "gerado", "icone.xpm")),
        )
        # The launcher replaced itself with the game, which runs in the installed data folder.
        pid = g.proc.pid
        self.assertEqual(
            os.readlink("/proc/%d/exe" % pid), os.path.join(self.prefixo, "lib/games", NOME, NOME)
        )
        self.assertEqual(os.readlink("/proc/%d/cwd" % pid), dados)
        g.tap("Escape")
        self.assertEqual(g.wait_exit(10), 0, g.output()[1])


class Pacote(unittest.TestCase):
    """The .deb cpack builds: its files, its control data, and a install/remove round trip in a
    private dpkg root (the machine's own dpkg database is never touched)."""

    @classmethod
    def setUpClass(cls):
        ambiente_ok()
        cls.pasta = pasta_nova("pacote")
        # Under the umask Debian 13 gives its users: the modes in the package must not follow it.
        executa(
            os.environ["CPACK"],
            "-G",
            "DEB",
            "-B",
            cls.pasta,
            "--config",
            os.path.join(BUILD_DIR, "CPackConfig.cmake"),
            cwd=BUILD_DIR,
            preexec_fn=lambda: os.umask(0o002),
        )
        debs = [n for n in os.listdir(cls.pasta) if n.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError("cpack made %r in %s" % (debs, cls.pasta))
        cls.deb = os.path.join(cls.pasta, debs[0])

    def campo(self, nome):
        return executa("dpkg-deb", "-f", self.deb, nome).strip()

    def test_file_list_is_the_install_under_usr(self):
        linhas = executa("dpkg-deb", "-c", self.deb).splitlines()
        lista = {}
        for linha in linhas:
            partes = linha.split(None, 5)
            lista[partes[5][1:]] = partes[0]  # "./usr/..." -> "/usr/...", its mode string
        arquivos_pacote = {p for p, modo in lista.items() if not modo.startswith("d")}
        self.assertEqual(arquivos_pacote, esperados("/usr"))
        for p in ("/usr/games/" + NOME, "/usr/lib/games/%s/%s" % (NOME, NOME)):
            self.assertEqual(lista[p], "-rwxr-xr-x", p)
        for p in arquivos_pacote - {"/usr/games/" + NOME, "/usr/lib/games/%s/%s" % (NOME, NOME)}:
            self.assertEqual(lista[p], "-rw-r--r--", p)
        for p in set(lista) - arquivos_pacote:
            self.assertEqual(lista[p], "drwxr-xr-x", p)

    def test_control_names_the_game_the_libraries_it_links_and_xmessage(self):
        self.assertEqual(self.campo("Package"), NOME)
        self.assertEqual(self.campo("Section"), "games")
        self.assertEqual(
            self.campo("Architecture"), executa("dpkg", "--print-architecture").strip()
        )
        depende = {d.split()[0].split(":")[0] for d in self.campo("Depends").split(",")}
        # The packages that hold the libraries the built executable links itself.
        exe = os.path.join(BUILD_DIR, "game", NOME)
        diretas = {
            l.split("[")[1].split("]")[0]
            for l in executa("readelf", "-d", exe).splitlines()
            if "(NEEDED)" in l
        }
        caminhos = {
            l.split("=>")[0].strip(): l.split("=>")[1].split()[0]
            for l in executa("ldd", exe).splitlines()
            if "=> /" in l
        }
        donos = set()
        for lib in diretas:
            self.assertIn(lib, caminhos, "ldd did not find " + lib)
            c = caminhos[lib]
            # /lib and /usr/lib are one folder; dpkg knows each file under one of the two names.
            for candidato in (c, os.path.realpath(c), "/usr" + c, c.replace("/usr", "", 1)):
                r = subprocess.run(["dpkg", "-S", candidato], capture_output=True, text=True)
                if r.returncode == 0:
                    donos.add(r.stdout.split(":")[0])
                    break
            else:
                self.fail("no package holds " + c)
        # Debian 13 renamed it for the 64-bit time change.
        self.assertTrue(depende & {"liballegro4.4", "liballegro4.4t64"}, depende)
        # And xmessage, for a refusal to start shown to a player with no terminal.
        self.assertEqual(depende, donos | {"x11-utils"})

    def test_lintian_finds_no_error_or_warning(self):
        r = subprocess.run(
            ["lintian", "--no-tag-display-limit", self.deb], capture_output=True, text=True
        )
        achados = [l for l in r.stdout.splitlines() if l[:2] in ("E:", "W:")]
        self.assertEqual(achados, [], r.stdout + r.stderr)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_copyright_names_a_licence_for_every_shipped_file(self):
        raiz = os.path.join(self.pasta, "extraido-copyright")
        executa("dpkg-deb", "-x", self.deb, raiz)
        with open(os.path.join(raiz, "usr/share/doc", NOME, "copyright"), encoding="utf-8") as f:
            paragrafos = copyright_dep5(f.read())
        arquivos_p = [p for p in paragrafos if "Files" in p]
        textos = {
            p["License"].split("\n")[0] for p in paragrafos if "License" in p and "Files" not in p
        }
        for p in arquivos_p:
            self.assertNotIn("*", p["Files"].split(), "a catch-all hides what is shipped")
            self.assertIn(p["License"].split("\n")[0], textos, "licence without its text")
            self.assertTrue(p.get("Copyright"), p["Files"])
        for arquivo in sorted(arquivos(raiz)):
            caminho = os.path.relpath(arquivo, raiz)
            with self.subTest(file=caminho):
                # As in the format: the last paragraph that matches a file applies to it.
                cobre = [
                    p
                    for p in arquivos_p
                    if any(fnmatch.fnmatchcase(caminho, g) for g in p["Files"].split())
                ]
                self.assertTrue(cobre, "no licence names " + caminho)
        # The font image carries no name of the font it was rendered from.
        with open(
            os.path.join(raiz, "usr/share/games", NOME, catalogo.FILE_OF["fonte"]), "rb"
        ) as f:
            self.assertNotIn(b"liberation", f.read().lower())

    def test_maintainer_and_changelog_agree_with_the_package(self):
        mantenedor = self.campo("Maintainer")
        self.assertNotRegex(mantenedor, r"@localhost\b|@[^.>]*>")
        raiz = os.path.join(self.pasta, "extraido-changelog")
        executa("dpkg-deb", "-x", self.deb, raiz)
        with gzip.open(
            os.path.join(raiz, "usr/share/doc", NOME, "changelog.gz"), "rt", encoding="utf-8"
        ) as f:
            registro = f.read()
        self.assertEqual(
            re.match(r"%s \(([^)]+)\)" % NOME, registro).group(1), self.campo("Version")
        )
        self.assertEqual(re.search(r"^ -- (.+?>)  ", registro, re.M).group(1), mantenedor)

    def test_desktop_entry_in_the_package_starts_usr_games(self):
        raiz = os.path.join(self.pasta, "extraido")
        executa("dpkg-deb", "-x", self.deb, raiz)
        caminho = os.path.join(raiz, "usr/share/applications", NOME + ".desktop")
        executa("desktop-file-validate", caminho)
        self.assertEqual(shlex.split(entrada(caminho)["Exec"]), ["/usr/games/" + NOME])
        # The launcher finds the data from where it lies, not from where it was built.
        with open(os.path.join(raiz, "usr/games", NOME)) as f:
            self.assertNotIn(BUILD_DIR, f.read())

    def test_dpkg_installs_and_removes_without_leaving_files(self):
        raiz = os.path.join(self.pasta, "raiz")
        admin = os.path.join(self.pasta, "admin")
        for d in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, d))
        open(os.path.join(admin, "status"), "w").close()
        os.makedirs(raiz)
        dpkg = [
            "dpkg",
            "--instdir=" + raiz,
            "--admindir=" + admin,
            "--log=" + os.path.join(self.pasta, "dpkg.log"),
            "--force-not-root",
            "--force-depends",
        ]
        # dpkg looks for ldconfig and start-stop-daemon on the PATH, which for a user who is not
        # root lacks the system folders.
        caminho = os.pathsep.join(
            [os.environ.get("PATH", ""), "/usr/local/sbin", "/usr/sbin", "/sbin"]
        )
        env = dict(os.environ, PATH=caminho)
        executa(*dpkg, "-i", self.deb, env=env)
        self.assertEqual(arquivos(raiz), {raiz + p for p in esperados("/usr")})
        self.assertIn(
            "install ok installed",
            executa("dpkg-query", "--admindir=" + admin, "-W", "-f=${Status}", NOME),
        )
        executa(*dpkg, "-r", NOME, env=env)
        self.assertEqual(arquivos(raiz), set())
        self.assertEqual(os.listdir(raiz), [])


if __name__ == "__main__":
    unittest.main()
