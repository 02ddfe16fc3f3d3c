// The syncs that any pass must make which overwrites bytes of an image in place and is to be all
// or nothing across a crash: no order of plain writes makes two overwritten places one change (a
// crash between them, or inside one, leaves them disagreeing). So what is overwritten is kept in a
// new file first, synced (1) with that file's folder entry (2) before the image is touched; the
// image is synced (3) before the pass is over; and the kept copy is made void on the disk (4)
// before the pass reports success, or a crash after it would put the old bytes back over a pass
// that was reported done. (Keeping the new bytes instead, to be written again after a crash,
// saves no sync: what the pass appends would have to be kept too, or synced in the image first.)
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace bancada {

// Keeps `guardados` in a new file beside `imagem` (whose descriptor is `fd`), runs `escreve` (the
// pass's writes to the image) and makes the four syncs in their order.
void comoUmaMudanca(const std::filesystem::path& imagem, int fd, std::string_view guardados,
                    const std::function<void()>& escreve);

}  // namespace bancada
