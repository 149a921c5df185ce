#include "platform/line_reader.h"

#include <cstring>

#if defined(__SSE2__) && !defined(LOGWRIGHT_NO_SIMD)
#include <emmintrin.h>
#endif

namespace lw {

namespace {

constexpr std::size_t kReadBufferSize = 1 << 20;
constexpr std::size_t kMinReadBufferSize = 4096;

}  // namespace

LineReader::LineReader(const std::string& path, LineRules rules) : file_(OpenForReading(path)), rules_(rules) {
  size_ = FileSize(file_);
  // A small file needs no megabyte of buffer; one byte more than its size
  // lets a single read reach the end.
  const std::uint64_t wanted = size_ + 1 < kMinReadBufferSize ? kMinReadBufferSize : size_ + 1;
  buffer_.resize(wanted < kReadBufferSize ? static_cast<std::size_t>(wanted) : kReadBufferSize);
  os::AdviseSequential(file_.get());
}

bool LineReader::Fill() {
  if (physicalEnd_) return false;
  // Once a line has been taken from the buffer, a view of it may still be
  // held: the read goes into the other buffer, so that view stays whole.
  if (pos_ > 0) {
    if (previous_.size() != buffer_.size()) previous_.resize(buffer_.size());
    buffer_.swap(previous_);
  }
  std::size_t n = 0;
  if (ahead_.valid()) {
    n = ahead_.get();
    buffer_.swap(aheadBuffer_);
  } else {
    n = os::Read(file_.get(), buffer_.data(), buffer_.size());
  }
  // The next buffer is read while this one is worked through. Only one read
  // is ever under way, so the file's position needs no lock.
  if (n > 0 && size_ > buffer_.size()) {
    if (aheadBuffer_.size() != buffer_.size()) aheadBuffer_.resize(buffer_.size());
    ahead_ = std::async(std::launch::async, [file = file_.get(), data = aheadBuffer_.data(),
                                             count = aheadBuffer_.size()] { return os::Read(file, data, count); });
  }
  if (n == 0) {
    physicalEnd_ = true;
    pos_ = end_ = 0;
    return false;
  }
  pos_ = 0;
  end_ = n;
  return true;
}

bool LineReader::AtEnd() {
  if (logicalEnd_) return true;
  if (pos_ == end_ && !Fill()) {
    logicalEnd_ = true;
    return true;
  }
  if (rules_ == LineRules::Text && buffer_[pos_] == '\x1a') {
    logicalEnd_ = true;
    return true;
  }
  return false;
}

std::string_view LineReader::FinishLine(const char* begin, std::size_t length, bool endedByLf) {
  if (rules_ == LineRules::Faithful) {
    if (length > 0 && begin[length - 1] == '\r') --length;
    return {begin, length};
  }
  if (endedByLf && length > 0 && begin[length - 1] == '\r') --length;
  const void* cr = std::memchr(begin, '\r', length);
  if (cr == nullptr) return {begin, length};
  // Lone CRs are not part of the text.
  cleaned_.clear();
  const char* p = begin;
  const char* stop = begin + length;
  while (p < stop) {
    const char* next = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
    if (next == nullptr) next = stop;
    cleaned_.append(p, next);
    p = next + 1;
  }
  return cleaned_;
}

// One pass finds all three, so a line of a CR LF file is scanned once.
const char* FindLineBreak(const char* p, const char* end, char stop) {
#if defined(__SSE2__) && !defined(LOGWRIGHT_NO_SIMD)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i other = _mm_set1_epi8(stop);
  while (end - p >= 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                                _mm_cmpeq_epi8(chunk, other));
    int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != '\r' && *p != '\n' && *p != stop) ++p;
  return p;
}

namespace {

// Bit i set when p[i] is CR, LF or `stop`, for the 64 bytes at p.
std::uint64_t LineBreakBits(const char* p, char stop) {
#if defined(__SSE2__) && !defined(LOGWRIGHT_NO_SIMD)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i other = _mm_set1_epi8(stop);
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                                _mm_cmpeq_epi8(chunk, other));
    bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * i);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i)
    if (p[i] == '\r' || p[i] == '\n' || p[i] == stop) bits |= std::uint64_t{1} << i;
  return bits;
#endif
}

}  // namespace

std::string_view LineReader::ReadRawLines(char stop, bool (*plain)(std::string_view line)) {
  if (rules_ != LineRules::Text) return {};
  const char* const begin = buffer_.data() + pos_;
  const char* const end = buffer_.data() + end_;
  const char* p = begin;
  // Takes the line at p when it ends at the break `brk` in CR LF and is plain.
  auto take = [&](const char* brk) {
    if (end - brk < 2 || brk[0] != '\r' || brk[1] != '\n') return false;
    if (!plain(std::string_view(p, static_cast<std::size_t>(brk - p)))) return false;
    p = brk + 2;
    return true;
  };
  // The line breaks of the buffer are found 64 bytes at a time, and the lines
  // between them are walked from one bit to the next, so a short line costs
  // no scan of its own. The last bytes of the buffer, short of a block, are
  // scanned line by line.
  const char* base = p;
  std::uint64_t breaks = end - base >= 64 ? LineBreakBits(base, stop) : 0;
  auto nextBreak = [&]() -> const char* {
    while (end - base >= 64) {
      const std::ptrdiff_t offset = p - base;
      if (offset < 64) {
        const std::uint64_t pending = offset > 0 ? breaks & (~std::uint64_t{0} << offset) : breaks;
        if (pending != 0) return base + __builtin_ctzll(pending);
      }
      base += 64;
      if (end - base >= 64) breaks = LineBreakBits(base, stop);
    }
    return FindLineBreak(p, end, stop);
  };
  while (p < end && *p != '\x1a' && take(nextBreak())) {
  }
  const std::size_t taken = static_cast<std::size_t>(p - begin);
  pos_ += taken;
  consumed_ += taken;
  return {begin, taken};
}

bool LineReader::ReadLine(std::string_view& line) {
  // The common line of a text file lies whole in the buffer and ends in
  // CR LF or LF with no other CR in it: hand out a view of the buffer.
  if (rules_ == LineRules::Text && pos_ < end_ && buffer_[pos_] != '\x1a') {
    const char* begin = buffer_.data() + pos_;
    const char* stop = buffer_.data() + end_;
    const char* brk = FindLineBreak(begin, stop, '\n');
    std::size_t skip = 0;
    if (brk < stop && *brk == '\n') {
      skip = 1;
    } else if (brk + 1 < stop && brk[0] == '\r' && brk[1] == '\n') {
      skip = 2;
    }
    if (skip != 0) {
      const std::size_t length = static_cast<std::size_t>(brk - begin);
      pos_ += length + skip;
      consumed_ += length + skip;
      line = std::string_view(begin, length);
      return true;
    }
  }
  return ReadLineSlow(line);
}

bool LineReader::ReadLineSlow(std::string_view& line) {
  if (AtEnd()) {
    line = {};
    return false;
  }
  bool spilled = false;
  for (;;) {
    const char* begin = buffer_.data() + pos_;
    std::size_t available = end_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', available));
    if (lf != nullptr) {
      std::size_t length = static_cast<std::size_t>(lf - begin);
      pos_ += length + 1;
      consumed_ += length + 1;
      if (!spilled) {
        line = FinishLine(begin, length, true);
      } else {
        spill_.append(begin, length);
        line = FinishLine(spill_.data(), spill_.size(), true);
      }
      return true;
    }
    if (!spilled) spill_.clear();
    spilled = true;
    spill_.append(begin, available);
    consumed_ += available;
    pos_ = end_;
    if (!Fill()) {
      line = FinishLine(spill_.data(), spill_.size(), false);
      return true;
    }
  }
}

bool LineReader::ReadLine(std::string& line) {
  std::string_view view;
  bool got = ReadLine(view);
  line.assign(view);
  return got;
}

}  // namespace lw
