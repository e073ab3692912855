/*
 * Writes .ico files from 32-bit images and reads images back, either from an .ico file or from the
 * resources of a Windows program. Writing encodes the images first, as PNG from 256 pixels of
 * width and as bitmaps below that, then puts a directory of sizes and offsets before the data.
 * Reading follows such a directory to each image's bytes, whose signature selects the decoder.
 * Both directions share one pixel form, 0xAARRGGBB from the top row down. The PNG reader accepts
 * only the plain kind that the writer here produces, and input that fails a check ends in
 * std::runtime_error.
 */
#include "IconFile.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace palvero::icon {
namespace {

constexpr int kPngSize = 256;  // images of this size are stored as PNG
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kResourceIcon = 3, kResourceGroupIcon = 14;

// Being noreturn, it can end functions such as FileOffset and Entry that have no value to give
// back.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// Little-endian fields, as .ico files, bitmaps and Windows programs store them; PNG's are
// big-endian.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  // Low byte first: 0x1234 goes out as 34 12. Bits above the lowest 16 are dropped.
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Bounds-checked reads from a file held in memory.
class Bytes {
 public:
  // Keeps a reference, not a copy, so the vector must outlive this object; a temporary must not be
  // passed.
  explicit Bytes(const std::vector<uint8_t>& data) : data_(data) {}
  uint32_t U8(size_t at) const { return Need(at, 1)[0]; }
  uint32_t U16(size_t at) const {
    const uint8_t* p = Need(at, 2);
    return p[0] | p[1] << 8;
  }
  uint32_t U32(size_t at) const {
    const uint8_t* p = Need(at, 4);
    // The top byte is cast before its shift, since it would otherwise be promoted to int and a
    // value from 0x80 up would reach the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  uint32_t Big32(size_t at) const {
    const uint8_t* p = Need(at, 4);
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  }
  std::vector<uint8_t> Slice(size_t at, size_t size) const {
    const uint8_t* p = Need(at, size);
    return {p, p + size};
  }
  size_t size() const { return data_.size(); }

 private:
  const uint8_t* Need(size_t at, size_t size) const {
    // Compares with the bytes left instead of adding, because at + size could wrap around. In a
    // file of 100 bytes, 4 bytes at 96 pass and 5 fail.
    if (at > data_.size() || size > data_.size() - at) Fail("the file ends too early");
    return data_.data() + at;
  }
  const std::vector<uint8_t>& data_;
};

// The length counts the data alone, while the checksum covers the type and the data. The type must
// have four characters.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBig32(png, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

std::vector<uint8_t> Png(const IconImage& image) {
  std::vector<uint8_t> header;
  PutBig32(header, image.width);
  PutBig32(header, image.height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, no interlace
  std::vector<uint8_t> rows;
  for (int y = 0; y < image.height; ++y) {
    // PNG puts a filter byte before each row, so a row takes 1 + 4 * width bytes; ReadPng relies
    // on this byte being 0.
    rows.push_back(0);  // no filter
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
      rows.insert(rows.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                               static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
    }
  }
  // compressBound gives the worst case for the buffer; compress2 then sets packedSize to the bytes
  // really used, and the resize drops the rest.
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    Fail("zlib could not compress the image");
  packed.resize(packedSize);
  std::vector<uint8_t> png(std::begin(kPngSignature), std::end(kPngSignature));
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

// A device-independent bitmap as icons hold it: the header with twice the height (the colours,
// then the mask), the colours as BGRA from the bottom row up, the mask one bit a pixel (1:
// transparent) with rows padded to 32 bits.
std::vector<uint8_t> Dib(const IconImage& image) {
  // Rounds the mask row up to whole 32-bit words: a width of 16 gives 4 bytes, a width of 48 gives
  // 8.
  const int maskStride = (image.width + 31) / 32 * 4;
  std::vector<uint8_t> dib;
  Put32(dib, 40);
  Put32(dib, image.width);
  Put32(dib, 2 * image.height);
  Put16(dib, 1);   // planes
  Put16(dib, 32);  // bits a pixel
  Put32(dib, 0);   // no compression
  // The bytes of colours and mask together, without the header: for 16 by 16 pixels, 1024 + 64 =
  // 1088.
  Put32(dib, image.width * image.height * 4 + maskStride * image.height);
  for (int i = 0; i < 4; ++i) Put32(dib, 0);
  for (int y = image.height - 1; y >= 0; --y)
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
      dib.insert(dib.end(), {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
                             static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 24)});
    }
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride, 0);
    // Only an alpha of exactly 0 sets a mask bit; partly transparent pixels count as opaque here
    // and keep their alpha in the colours. The leftmost pixel is the highest bit, so x = 10 sets
    // 0x20 in byte 1.
    for (int x = 0; x < image.width; ++x)
      if (image.pixels[static_cast<size_t>(y) * image.width + x] >> 24 == 0)
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    dib.insert(dib.end(), row.begin(), row.end());
  }
  return dib;
}

IconImage ReadPng(const std::vector<uint8_t>& data) {
  const Bytes png(data);
  if (data.size() < 8 || std::memcmp(data.data(), kPngSignature, 8) != 0) Fail("not a PNG image");
  IconImage image;
  std::vector<uint8_t> packed;
  // Walks the chunks from behind the signature up to IEND or the end of the data. Chunks with
  // other names are passed over.
  for (size_t at = 8; at < png.size();) {
    const uint32_t length = png.Big32(at);
    const std::vector<uint8_t> type = png.Slice(at + 4, 4);
    const std::vector<uint8_t> body = png.Slice(at + 8, length);
    const std::string name(type.begin(), type.end());
    if (name == "IHDR") {
      const Bytes header(body);
      image.width = static_cast<int>(header.Big32(0));
      image.height = static_cast<int>(header.Big32(4));
      if (header.U8(8) != 8 || header.U8(9) != 6 || header.U8(12) != 0)
        Fail("a PNG image other than 8-bit RGBA without interlace");
    } else if (name == "IDAT") {
      // An image may be split over several IDAT chunks that form a single zlib stream, so they are
      // joined before unpacking.
      packed.insert(packed.end(), body.begin(), body.end());
    } else if (name == "IEND") {
      break;
    }
    // Length, type and checksum take four bytes each around the body: an IHDR of 13 bytes at 8
    // leads to the next chunk at 33.
    at += 12 + static_cast<size_t>(length);
  }
  // The limit comes before the buffer is sized from these numbers. A stored size with its top bit
  // set turns negative in the cast and is refused as well.
  if (image.width <= 0 || image.height <= 0 || image.width > 4096 || image.height > 4096)
    Fail("a PNG image without a sensible size");
  const size_t stride = 1 + static_cast<size_t>(image.width) * 4;
  uLongf size = static_cast<uLongf>(stride * image.height);
  std::vector<uint8_t> rows(size);
  // Data that unpacks to more than the buffer makes uncompress fail; data that unpacks to less is
  // caught by comparing the size.
  if (uncompress(rows.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      size != rows.size())
    Fail("a PNG image whose data does not unpack to its size");
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = rows.data() + y * stride;
    if (row[0] != 0) Fail("a PNG row with a filter");
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = row + 1 + x * 4;
      image.pixels.push_back(static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2]);
    }
  }
  return image;
}

IconImage ReadDib(const std::vector<uint8_t>& data) {
  const Bytes dib(data);
  if (dib.U32(0) != 40 || dib.U16(14) != 32 || dib.U32(16) != 0)
    Fail("a bitmap other than 32 bits a pixel, uncompressed");
  IconImage image;
  image.width = static_cast<int>(dib.U32(4));
  // The stored height counts the colours and the mask, so a 32-pixel icon says 64. The mask itself
  // is not read; transparency comes from the alpha bytes.
  image.height = static_cast<int>(dib.U32(8)) / 2;
  if (image.width <= 0 || image.height <= 0 || image.width > 4096 || image.height > 4096)
    Fail("a bitmap without a sensible size");
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int row = 0; row < image.height; ++row)
    for (int x = 0; x < image.width; ++x) {
      // Row 0 in the file is the bottom row and goes to the last row of the image. Each read is
      // checked, so a bitmap cut short fails here.
      const uint32_t bgra = dib.U32(40 + (static_cast<size_t>(row) * image.width + x) * 4);
      // Little-endian BGRA is 0xAARRGGBB.
      image.pixels[static_cast<size_t>(image.height - 1 - row) * image.width + x] = bgra;
    }
  return image;
}

IconImage ReadImage(const std::vector<uint8_t>& data) {
  return data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0 ? ReadPng(data)
                                                                             : ReadDib(data);
}

// The resource section of a Windows program: its place in the file, and the way from the
// addresses its entries hold (relative to where the program is loaded) to the file.
class Resources {
 public:
  // Goes from the DOS header through the PE headers to the section table, then locates the
  // resource directory. The file is held by reference and must outlive this object.
  explicit Resources(const std::vector<uint8_t>& file) : file_(file), bytes_(file) {
    if (bytes_.U16(0) != 0x5A4D) Fail("not a Windows program (no MZ)");
    const size_t pe = bytes_.U32(0x3C);
    if (bytes_.U32(pe) != 0x00004550) Fail("not a Windows program (no PE header)");
    const size_t coff = pe + 4;
    const uint32_t sections = bytes_.U16(coff + 2);
    const uint32_t optionalSize = bytes_.U16(coff + 16);
    const size_t optional = coff + 20;
    const uint32_t magic = bytes_.U16(optional);
    // The data directories start 112 bytes into a 64-bit optional header and 96 into a 32-bit one.
    // Another magic adds 0, which the next line recognises.
    const size_t directories = optional + (magic == 0x20B ? 112 : magic == 0x10B ? 96 : 0);
    if (directories == optional) Fail("a PE file of an unknown kind");
    root_ = bytes_.U32(directories + 2 * 8);  // the resource directory's address
    if (root_ == 0) Fail("a program without resources");
    for (uint32_t i = 0; i < sections; ++i) {
      // The section table begins after the optional header, whose length the file itself states;
      // each entry takes 40 bytes.
      const size_t s = optional + optionalSize + i * 40;
      sections_.push_back({bytes_.U32(s + 12), std::max(bytes_.U32(s + 8), bytes_.U32(s + 16)),
                           bytes_.U32(s + 20)});
    }
    // Must follow the loop, since FileOffset searches the sections collected there.
    rootAt_ = FileOffset(root_);
  }

  // The data of the first resource of `type` and `id` (any id when id < 0), any language.
  std::vector<uint8_t> Find(uint32_t type, int64_t id) const {
    // The tree has three levels: type, id, language. The first two must lead to subdirectories and
    // the last to a data entry.
    const size_t typeDir = Entry(rootAt_, type, true);
    const size_t nameDir = Entry(typeDir, id, true);
    const size_t dataEntry = Entry(nameDir, -1, false);
    // A data entry holds a load address, which has to go through FileOffset, unlike the offsets
    // within the tree, which count from its root.
    return bytes_.Slice(FileOffset(bytes_.U32(dataEntry)), bytes_.U32(dataEntry + 4));
  }

 private:
  struct Section {
    uint32_t address, size, fileOffset;
  };

  // With a section loaded at 0x3000 and stored at 0x1400, address 0x3010 gives 0x1410. The lower
  // bound is tested first, so the unsigned subtraction cannot wrap.
  size_t FileOffset(uint32_t address) const {
    for (const Section& s : sections_)
      if (address >= s.address && address - s.address < s.size)
        return s.fileOffset + (address - s.address);
    Fail("an address outside every section");
  }

  // In the directory at `dir` (file offset), the entry whose id is `id` (the first when
  // id < 0): the file offset of what it points to, a subdirectory or a data entry as asked.
  size_t Entry(size_t dir, int64_t id, bool subdirectory) const {
    const uint32_t named = bytes_.U16(dir + 12), ids = bytes_.U16(dir + 14);
    for (uint32_t i = 0; i < named + ids; ++i) {
      const size_t entry = dir + 16 + i * 8;
      const uint32_t name = bytes_.U32(entry), target = bytes_.U32(entry + 4);
      // A set top bit marks an entry named by text, which no id matches. With a negative id the
      // first entry is taken whatever its name, so an icon group named by text is found too.
      if (id >= 0 && ((name & 0x80000000u) != 0 || name != id)) continue;
      if (((target & 0x80000000u) != 0) != subdirectory) Fail("a resource tree of another shape");
      // Offsets count from the root of the resource tree, not from the directory being searched;
      // the top bit is only the subdirectory flag.
      return rootAt_ + (target & 0x7FFFFFFFu);
    }
    Fail("no resource " + std::to_string(id) + " in a directory of the resources");
  }

  const std::vector<uint8_t>& file_;
  Bytes bytes_;
  uint32_t root_ = 0;
  size_t rootAt_ = 0;
  std::vector<Section> sections_;
};

}  // namespace

std::vector<uint8_t> MakeIconFile(const std::vector<IconImage>& images) {
  // Encoded before anything is written, because the directory at the front states the size and
  // offset of each image.
  std::vector<std::vector<uint8_t>> encoded;
  for (const IconImage& image : images)
    encoded.push_back(image.width >= kPngSize ? Png(image) : Dib(image));
  std::vector<uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);  // an icon, not a cursor
  Put16(file, static_cast<uint32_t>(images.size()));
  // The data starts behind the 6-byte header and 16 bytes for each image: with three images, at
  // 54.
  size_t offset = 6 + 16 * images.size();
  for (size_t i = 0; i < images.size(); ++i) {
    file.push_back(static_cast<uint8_t>(images[i].width & 0xFF));  // 0 stands for 256
    file.push_back(static_cast<uint8_t>(images[i].height & 0xFF));
    file.push_back(0);  // no palette
    file.push_back(0);
    Put16(file, 1);   // planes
    Put16(file, 32);  // bits a pixel
    Put32(file, static_cast<uint32_t>(encoded[i].size()));
    Put32(file, static_cast<uint32_t>(offset));
    offset += encoded[i].size();
  }
  // Must keep the order of the directory, whose offsets were added up in that order.
  for (const std::vector<uint8_t>& data : encoded)
    file.insert(file.end(), data.begin(), data.end());
  return file;
}

std::vector<IconImage> ReadIconFile(const std::vector<uint8_t>& file) {
  const Bytes ico(file);
  if (ico.U16(0) != 0 || ico.U16(2) != 1) Fail("not an icon file");
  std::vector<IconImage> images;
  for (uint32_t i = 0, count = ico.U16(4); i < count; ++i) {
    const size_t entry = 6 + i * 16;
    // Only the offset and size are taken from the directory entry; the dimensions come from the
    // image itself.
    images.push_back(ReadImage(ico.Slice(ico.U32(entry + 12), ico.U32(entry + 8))));
  }
  return images;
}

std::vector<IconImage> ReadProgramIcons(const std::vector<uint8_t>& program) {
  const Resources resources(program);
  // Kept in a variable of its own because the Bytes below only refers to it.
  const std::vector<uint8_t> groupData = resources.Find(kResourceGroupIcon, -1);
  const Bytes group(groupData);
  if (group.U16(0) != 0 || group.U16(2) != 1) Fail("an icon group of another kind");
  std::vector<IconImage> images;
  // Entries in a program are 14 bytes, not 16: they end in a 2-byte resource id at 12 where a file
  // holds a 4-byte offset. The second entry's id is thus at 6 + 14 + 12 = 32.
  for (uint32_t i = 0, count = group.U16(4); i < count; ++i)
    images.push_back(ReadImage(resources.Find(kResourceIcon, group.U16(6 + i * 14 + 12))));
  return images;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  // Binary mode keeps Windows from turning CR LF into LF or stopping at a 0x1A byte, both of which
  // occur in the PNG signature.
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace palvero::icon
