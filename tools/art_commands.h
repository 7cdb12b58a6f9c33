// The asset tool's art commands (see RunAssetCommand):
//   tile OUT IMAGE [--type 1|2|3] [--origin X,Y] [--effect N] [--key N] [--565]
//        [--palette TEXTFILE]... [--image-palette]
//     a 'TILE' from an 8- or 16-bit picture file (TGA, PCX, LBM) read by the library's readers;
//     --image-palette stores the picture's own palette, --palette a palette source.
//   image OUT TEXTFILE [--version 1|2]
//     an 'IMAG' from an image description (art_writers.h).
//   group OUT [--palette TEXTFILE] TILEFILE...
//     a 'TILG' of tiles written by the tile command.
//   picture OUT FILE [--type N]
//     a 'PICT': a FLIC (".FLC") as it stands; a still picture read by the library and written
//     again through its IFF writer; with --type, the file's bytes behind that type as they stand.
#pragma once

#include <string>
#include <vector>

int RunTileCommand(const std::vector<std::string>& args, std::string* message);
int RunImageCommand(const std::vector<std::string>& args, std::string* message);
int RunGroupCommand(const std::vector<std::string>& args, std::string* message);
int RunPictureCommand(const std::vector<std::string>& args, std::string* message);
