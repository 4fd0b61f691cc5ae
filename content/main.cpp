// The content generator: writes every asset of the saver below the folder it is given.
//   main/      the main archive's files (Models, Music, Particles, Sprites, Textures)
//   overlay/   the overlay archive's files (Textures)
//   resources/ the loose resources embedded beside the archives
#include <cstdio>
#include <exception>

#include "content/content.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tindervale-content OUTDIR\n");
        return 2;
    }
    try {
        content::WriteAllAssets(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tindervale-content: %s\n", e.what());
        return 1;
    }
    return 0;
}
