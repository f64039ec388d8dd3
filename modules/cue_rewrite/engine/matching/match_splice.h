// The result of one key's pass, built as its matches come, left to right:
// the text between matches copied, each allowed match replaced, and the
// replacements told to the markup spots (when there are any).
#pragma once

#include <cstddef>
#include <string>

#include "matching/markup_spots.h"

class MatchSplice {
public:
    MatchSplice(const std::string& text, std::string& out, MarkupSpots* spots) : text_(text), out_(out), spots_(spots) {
        out_.clear();
        out_.reserve(text.size() + 16);
        if (spots_) {
            spots_->start_pass(text.size());
        }
    }

    bool allows(size_t begin, size_t end) const { return spots_ == nullptr || spots_->allows(begin, end); }
    // Where the previous match, replaced or not, ended: the start of the
    // prefix a format's "$`" stands for.
    size_t previous_end() const { return previous_end_; }

    // Copies the text before the match at `begin`; its replacement follows.
    void start(size_t begin) {
        out_.append(text_, copied_, begin - copied_);
        begin_ = begin;
        replacement_at_ = out_.size();
    }
    // The replacement of the match ending at `end` is in place.
    void finish(size_t end) {
        if (spots_) {
            spots_->replaced(begin_, end, out_.size() - replacement_at_);
        }
        copied_ = end;
        previous_end_ = end;
        replaced_ = true;
    }
    // A match that is left as it is.
    void skip(size_t end) { previous_end_ = end; }

    // Copies the rest; true when some match was replaced.
    bool close() {
        out_.append(text_, copied_, std::string::npos);
        if (spots_) {
            spots_->finish_pass();
        }
        return replaced_;
    }

private:
    const std::string& text_;
    std::string& out_;
    MarkupSpots* spots_;
    size_t copied_ = 0;
    size_t previous_end_ = 0;
    size_t begin_ = 0;
    size_t replacement_at_ = 0;
    bool replaced_ = false;
};
