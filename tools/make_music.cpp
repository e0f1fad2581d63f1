// lv-make-music OUT.wav SECTIONS: writes generated test music, for example
//   lv-make-music song.wav m3,s1.2,m2,s5.5,m3
// (m = music, s = digital silence, lengths in seconds).
#include <cstdio>

#include "tools/test_music.h"

int main(int argc, char** argv) {
    std::vector<lv::media::Section> sections;
    if (argc != 3 || !lv::media::parseSections(argv[2], &sections)) {
        std::fputs("usage: lv-make-music OUT.wav m3,s1.2,m2,...  (m music, s silence, seconds)\n", stderr);
        return 2;
    }
    if (!lv::media::writeMusic(argv[1], sections)) {
        std::fprintf(stderr, "lv-make-music: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
