// --learn: the due pairs, the stored answers and the picture of the progress (see learn.h).
#include "exam/learn.h"

#include <algorithm>

#include "common/textutil.h"
#include "platform/exitstatus.h"
#include "platform/text/codepage.h"

namespace exam {

using namespace textwin;

namespace {

constexpr char kBlock = '\xDB';  // a full block, the same code on every page the PC uses
constexpr int kLabelWidth = 8, kCountWidth = 6;
constexpr int kDaysShown = 8;  // today and the next seven days

// kAbandoned would land in the default too, but RUNEXAM returns before reporting such a pair.
leitner::Answer answerOf(Outcome o) {
  switch (o) {
    case Outcome::kRightFirst: return leitner::Answer::kRightFirst;
    case Outcome::kRightSecond: return leitner::Answer::kRightSecond;
    default: return leitner::Answer::kWrong;
  }
}

std::string isoDate(leitner::Day d) {
  const leitner::Date t = leitner::dateOf(d);
  const auto digits = [](int v, std::size_t width) {
    std::string s = std::to_string(v);
    return std::string(s.size() < width ? width - s.size() : 0, '0') + s;
  };
  return digits(t.year, 4) + "-" + digits(t.month, 2) + "-" + digits(t.day, 2);
}

// A label, a bar of blocks scaled to `most`, and the count right-aligned.
std::string barLine(const std::string& label, int count, int most, int width) {
  const int room = std::max(1, width - kLabelWidth - kCountWidth);
  // Rounded up, so that a count above 0 shows at least one block: with 26 columns of room and most
  // at 30, a count of 1 gives 55 / 30 = 1 and a count of 30 gives 809 / 30 = 26.
  const int len = most > 0 ? (count * room + most - 1) / most : 0;
  std::string line = label;
  line.resize(kLabelWidth, ' ');
  line += std::string(static_cast<std::size_t>(len), kBlock);
  line.resize(static_cast<std::size_t>(kLabelWidth + room), ' ');
  return line + common::LPADFN(kCountWidth, std::to_string(count));
}

}  // namespace

// The order matters: the texts are copied into entries_ first, then the stored progress is read
// for their keys, and only then are places 1..due_ of the word store overwritten. Places past due_
// keep their old pairs, so a caller must go no further than due().
Learning::Learning(ExamRun& r, int n) : r_(r), today_(0) {
  const pc::CivilDate d = r.pc.localDate();
  today_ = leitner::dayNumber({d.year, d.month, d.day});
  auto& s = r.store;
  const pc::CodePage& page = r.pc.codePage();
  for (int k = 1; k <= n; ++k) {
    if (!s.askable[k]) continue;
    PairKey key{page.toUtf8(s.firstWords[k]), page.toUtf8(s.secondWords[k])};
    if (index_.count(key)) continue;  // the same two texts are one pair
    // The size before the push is the index the new entry gets; the key is copied here because the
    // next line moves it away.
    index_.emplace(key, entries_.size());
    entries_.push_back({std::move(key), s.firstWords[k], s.secondWords[k], {}, {}});
  }
  for (const auto& [first, second] : s.morePairs) {
    const auto fits = [](const Str& w) { return !w.empty() && static_cast<int>(w.size()) <= kWordMax; };
    if (!fits(first) || !fits(second)) continue;
    PairKey key{page.toUtf8(first), page.toUtf8(second)};
    if (index_.count(key)) continue;
    index_.emplace(key, entries_.size());
    entries_.push_back({std::move(key), first, second, {}, {}});
  }
  StoreOpening opened = r.openStore(r.pc.dataHome, r.vocPath);
  if (opened.missing) {  // a broken installation: said, and the run ends rather than keep nothing
    r.pc.writeLn();
    r.pc.writeLn(r.pc.codePage().fromUtf8(opened.message));
    r.pc.halt(pc::kExitSoftware);
  }
  if (!opened.message.empty()) say(opened.message);
  if (!opened.setAside.empty()) setAsideNote_ = opened.message;
  store_ = std::move(opened.store);
  if (store_) {
    std::map<PairKey, leitner::Progress> known;
    std::vector<PairKey> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) keys.push_back(e.key);
    std::string why;
    if (store_->load(keys, known, why)) {
      for (Entry& e : entries_) {
        const auto at = known.find(e.key);
        if (at == known.end()) continue;
        // stored keeps the row as read, and only progress has its date limited. With today at 100,
        // a box 2 answer dated 103 falls due on 102 rather than 105.
        e.progress = e.stored = at->second;
        // An answer dated after today (a clock that was once ahead) counts as today's.
        e.progress.answered = std::min(e.progress.answered, today_);
      }
    } else {
      // Must come before the reset, since noticed() asks the store. Without a store the entries
      // stay new, so all of them are due and the run goes on without saving.
      noticed();
      say("Progress not kept: " + why);
      store_.reset();
    }
  }
  if (store_) noticed();
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (leitner::isDue(entries_[i].progress, today_)) due.push_back(i);
  // The longest overdue first, then those due today, then the new ones.
  auto since = [this](std::size_t i) {
    // dueDay gives a new pair the earliest day there is, which would sort it first; today_ + 1
    // puts it last. With today at 100 the order is 97, 100, then 101 for the new ones.
    const leitner::Progress& p = entries_[i].progress;
    return p.box == leitner::kNew ? today_ + 1 : leitner::dueDay(p);
  };
  std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) { return since(a) < since(b); });
  // Cut after the sort, so the pairs dropped are the least urgent ones; they are not asked in this
  // run and their progress stays as it was.
  if (due.size() > static_cast<std::size_t>(kMaxPairs)) due.resize(kMaxPairs);
  due_ = static_cast<int>(due.size());
  for (int k = 1; k <= due_; ++k) {
    const Entry& e = entries_[due[k - 1]];
    s.firstWords[k] = e.first;
    s.secondWords[k] = e.second;
    s.askable[k] = true;
  }
}

std::vector<std::string> Learning::wrapped(const std::string& text, int width) {
  std::vector<std::string> out;
  const std::size_t w = static_cast<std::size_t>(std::max(1, width));
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = text.find('\n', from);
    std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    // Broken at the last blank that fits, or, in a word longer than the line (a file's name),
    // where the line ends.
    while (line.size() > w) {
      // A blank at position w itself still fits, as the text before it is exactly w long: at width
      // 5, "to be or" is cut at 5 into "to be" and "or", and the blank is dropped.
      std::size_t cut = line.rfind(' ', w);
      const bool atBlank = cut != std::string::npos && cut > 0;
      if (!atBlank) cut = w;
      out.push_back(line.substr(0, cut));
      line.erase(0, atBlank ? cut + 1 : cut);
    }
    out.push_back(line);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return out;
}

void Learning::say(const std::string& lines) {
  for (const std::string& line : wrapped(lines, r_.win.width(5)))
    WRITEWIN(r_, r_.win, 5, true, r_.pc.codePage().fromUtf8(line));
}

leitner::Day Learning::today() const {
  const pc::CivilDate d = r_.pc.localDate();
  return leitner::dayNumber({d.year, d.month, d.day});
}

PairKey Learning::keyOf(int k) const {
  const pc::CodePage& page = r_.pc.codePage();
  const auto& s = r_.store;
  PairKey key{page.toUtf8(s.firstWords[k]), page.toUtf8(s.secondWords[k])};
  // The constructor indexed the texts in their unswapped order, so an exchanged pair is turned
  // back to find its entry.
  if (r_.opts.swapLangs) std::swap(key.first, key.second);
  return key;
}

void Learning::answered(int k, Outcome o) {
  const auto at = index_.find(keyOf(k));
  if (at == index_.end()) return;
  Entry& e = entries_[at->second];
  // Dated the day it is given: a run may go past midnight.
  today_ = std::max(today_, today());
  e.progress = leitner::afterAnswer(e.progress, answerOf(o), today_);
  // An entry waits at most once; a later save takes its progress as it then stands.
  if (std::find(pending_.begin(), pending_.end(), at->second) == pending_.end()) pending_.push_back(at->second);
  if (store_ && !storePending()) say("Progress not stored yet: " + lastWhy_);
}

// Needs store_ set. An entry leaves the queue only after its save succeeds: with 4, 7 and 2
// waiting and 7 failing, 4 is stored, and 7 and 2 remain in that order.
bool Learning::storePending() {
  while (!pending_.empty()) {
    Entry& e = entries_[pending_.front()];
    std::string why;
    const bool saved = store_->save(e.key, e.progress, why);
    noticed();
    if (!saved) {
      lastWhy_ = why;
      return false;  // the rest wait for the next answer, or the end
    }
    e.stored = e.progress;
    pending_.erase(pending_.begin());
  }
  return true;
}

void Learning::noticed() {
  std::string notice = store_->takeNotice();
  if (notice.empty()) return;
  say(notice);
  setAsideNote_ = std::move(notice);
}

void Learning::finish() {
  if (!store_) return;
  if (!setAsideNote_.empty()) say(setAsideNote_);
  if (!storePending()) {
    const std::size_t n = pending_.size();
    say("Progress of " + std::to_string(n) + (n == 1 ? " word" : " words") + " not stored: " + lastWhy_);
  }
}

void Learning::nothingDue() {
  if (entries_.empty()) {
    say("Nothing due");
    return;
  }
  // Valid only when nothing is due: a new pair is due on any day, so none is here, and the
  // earliest day that dueDay gives for one cannot reach isoDate.
  leitner::Day next = leitner::dueDay(entries_.front().progress);
  for (const Entry& e : entries_) next = std::min(next, leitner::dueDay(e.progress));
  say("Nothing due; the next word is due on " + isoDate(next));
}

// perBox must have kBoxes + 1 elements, with the new pairs at index 0. The fullest box sets the
// scale for the others.
std::vector<std::string> Learning::boxLines(const std::vector<int>& perBox, int width) {
  const int most = *std::max_element(perBox.begin(), perBox.end());
  std::vector<std::string> lines = {"Words in each box", ""};
  for (int b = leitner::kNew; b <= leitner::kBoxes; ++b)
    lines.push_back(barLine(b == leitner::kNew ? "new" : "box " + std::to_string(b), perBox[b], most, width));
  return lines;
}

std::vector<std::string> Learning::dueLines(const std::vector<int>& perDay, leitner::Day today, int width) {
  const int most = *std::max_element(perDay.begin(), perDay.end());
  std::vector<std::string> lines = {"Due in the next days", ""};
  for (int i = 0; i < static_cast<int>(perDay.size()); ++i)
    lines.push_back(barLine(i == 0 ? "today" : isoDate(today + i).substr(5), perDay[i], most, width));
  return lines;
}

void Learning::drawPicture() {
  // What the store holds, as the next run will find it; nothing when there is no store.
  std::vector<int> perBox(leitner::kBoxes + 1), perDay(kDaysShown);
  for (const Entry& e : entries_) {
    leitner::Progress p = e.stored;
    p.answered = std::min(p.answered, today_);
    ++perBox[p.box];
    // Raising the day to today_ before subtracting puts overdue pairs under today and keeps the
    // difference with a new pair's earliest day from overflowing. With today at 100, due day 107
    // takes the last place and 108 is left out.
    const leitner::Day due = std::max(leitner::dueDay(p), today_);
    if (due - today_ < kDaysShown) ++perDay[static_cast<std::size_t>(due - today_)];
  }
  auto draw = [this](int n, const std::vector<std::string>& lines) {
    SELECTWIN(r_, r_.win, n);
    r_.pc.clearWindow();
    r_.win.WINTABLE[n].used = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      r_.pc.gotoXY(1, static_cast<int>(i) + 1);
      r_.pc.write(lines[i].substr(0, static_cast<std::size_t>(r_.win.width(n))));
    }
  };
  if (!store_) {
    draw(3, {"Words in each box", "", "Progress not kept"});
    draw(4, {"Due in the next days", "", "Progress not kept"});
    return;
  }
  draw(3, boxLines(perBox, r_.win.width(3)));
  draw(4, dueLines(perDay, today_, r_.win.width(4)));
}

}  // namespace exam
