/*
 * Turns a text script of taps, drags, keys, typed text, waits and captures into a list of
 * ScriptSteps, at most one per line. ParseInputScript makes a LineParser for each line. Its Parse
 * splits the line into tokens, picks the command by the first one and has Count, NumberAt, Target
 * and Key check the rest. A mistake goes through Fail, which throws with the file and line, so a
 * script is returned whole or not at all. Nothing is carried out here.
 */
#include "input_script.hpp"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace studio {
namespace {

// Remembers the quotes because the text alone cannot tell a label from a number or a path: "12" in
// quotes is text to look for, 12 without them is a coordinate.
struct Token {
  std::string text;
  bool quoted = false;
};

// Takes the whole word or nothing: "12px" is refused because reading stops before the end.
// from_chars also accepts "inf" and "nan", which the isfinite check turns away. A leading plus
// sign is not accepted.
std::optional<double> Number(const Token& token) {
  if (token.quoted) return std::nullopt;
  double value = 0;
  const char* end = token.text.data() + token.text.size();
  const auto [stop, error] = std::from_chars(token.text.data(), end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Holds the path by reference, so a parser must not outlive it. ParseInputScript uses each one for
// a single line only.
class LineParser {
 public:
  LineParser(const std::filesystem::path& file, int line) : file_(file), line_(line) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError(fmt::format("{}:{}: {}", file_.string(), line_, what));
  }

  // Words split at spaces; "quoted text" with \" and \\ is one word, and so is @PATH up to the
  // end of the line; # starts a comment.
  std::vector<Token> Split(std::string_view text) const {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (true) {
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
      // Looked at only where a word would start, so shot#1.png stays one word.
      if (i == text.size() || text[i] == '#') break;
      Token token;
      if (text[i] == '"') {
        token.quoted = true;
        ++i;
        bool closed = false;
        while (i < text.size()) {
          const char c = text[i++];
          if (c == '"') {
            closed = true;
            break;
          }
          // A backslash before any other character is kept as it stands, so "a\b" remains three
          // characters. An escaped quote is taken here and does not close the text.
          if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
            token.text += text[i++];
          } else {
            token.text += c;
          }
        }
        if (!closed) Fail("missing closing quote");
        if (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
          Fail("expects a space after the closing quote");
      } else if (text[i] == '@') {
        // A path's names may hold spaces: it runs to the end of the line.
        std::size_t end = text.size();
        // Drops trailing blanks, including the carriage return of a file with Windows line ends. A
        // # inside the path belongs to the path and starts no comment.
        while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
          --end;
        token.text = std::string(text.substr(i, end - i));
        i = text.size();
      } else {
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
          token.text += text[i++];
      }
      tokens.push_back(std::move(token));
    }
    return tokens;
  }

  // Reads tokens[index] unchecked, so the number of tokens must be tested first, by Count or by
  // the caller.
  double NumberAt(const std::vector<Token>& tokens, std::size_t index, double min,
                  const char* what) const {
    const std::optional<double> value = Number(tokens[index]);
    if (!value || *value < min)
      Fail(fmt::format("{} expects {}, not \"{}\"", tokens[0].text, what, tokens[index].text));
    return *value;
  }

  void Count(const std::vector<Token>& tokens, std::size_t min, std::size_t max,
             const char* usage) const {
    // The command word itself is not counted. Parse returns early on an empty list, so the
    // subtraction cannot wrap around.
    if (tokens.size() - 1 < min || tokens.size() - 1 > max) Fail(fmt::format("usage: {}", usage));
  }

  // `tap X Y`, `tap "TEXT"` or `tap @PATH` (the same for long-tap).
  void Target(const std::vector<Token>& tokens, ScriptStep& step) const {
    const std::string usage =
        tokens[0].text + " X Y | " + tokens[0].text + " \"TEXT\" | " + tokens[0].text + " @PATH";
    // Three tokens can only be the point form; the two-token forms are told apart by the quotes or
    // the @.
    if (tokens.size() == 3) {
      step.target = ScriptTarget::kPoint;
      step.from = {float(NumberAt(tokens, 1, 0, "window pixels")),
                   float(NumberAt(tokens, 2, 0, "window pixels"))};
      return;
    }
    if (tokens.size() != 2) Fail("usage: " + usage);
    const Token& target = tokens[1];
    if (target.quoted) {
      step.target = ScriptTarget::kText;
      step.text = target.text;
    } else if (target.text.size() > 1 && target.text[0] == '@') {
      step.target = ScriptTarget::kPath;
      // The step keeps the path without its @. A lone @ was refused above, so the path is not
      // empty.
      step.text = target.text.substr(1);
    } else {
      Fail("usage: " + usage);
    }
  }

  void Key(const Token& name, ScriptStep& step) const {
    // Modifiers go before the key: "Ctrl+=", "Shift+Tab".
    std::string_view rest = name.text;
    while (true) {
      const std::size_t plus = rest.find('+');
      // A plus at the start or end is part of the key's own name. "Ctrl++" sets the modifier for
      // "Ctrl", then stops at the remaining "+" and looks that up as the key.
      if (plus == std::string_view::npos || plus == 0 || plus + 1 == rest.size()) break;
      std::string modifier(rest.substr(0, plus));
      for (char& c : modifier) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (modifier == "ctrl") {
        step.modifiers |= KMOD_LCTRL;
      } else if (modifier == "shift") {
        step.modifiers |= KMOD_LSHIFT;
      } else if (modifier == "alt") {
        step.modifiers |= KMOD_LALT;
      } else {
        // An unknown modifier stays in the name, so the lookup below gets the remaining text
        // whole, plus sign included.
        break;
      }
      rest.remove_prefix(plus + 1);
    }
    step.key = SDL_GetKeyFromName(std::string(rest).c_str());
    if (step.key == SDLK_UNKNOWN) Fail(fmt::format("no key is called \"{}\"", name.text));
  }

  std::optional<ScriptStep> Parse(std::string_view text) const {
    const std::vector<Token> tokens = Split(text);
    if (tokens.empty()) return std::nullopt;
    ScriptStep step;
    step.line = line_;
    const std::string& command = tokens[0].text;
    if (tokens[0].quoted) Fail("a line starts with a command, not a quoted text");
    if (command == "tap" || command == "long-tap") {
      step.command = command == "tap" ? ScriptCommand::kTap : ScriptCommand::kLongTap;
      Target(tokens, step);
    } else if (command == "drag") {
      step.command = ScriptCommand::kDrag;
      Count(tokens, 4, 4, "drag X1 Y1 X2 Y2");
      step.from = {float(NumberAt(tokens, 1, 0, "window pixels")),
                   float(NumberAt(tokens, 2, 0, "window pixels"))};
      step.to = {float(NumberAt(tokens, 3, 0, "window pixels")),
                 float(NumberAt(tokens, 4, 0, "window pixels"))};
    } else if (command == "wheel") {
      step.command = ScriptCommand::kWheel;
      Count(tokens, 1, 1, "wheel N");
      // The lowest possible minimum lets negative steps through; infinite values were already
      // refused by Number.
      step.number = NumberAt(tokens, 1, -HUGE_VAL, "a number of wheel steps");
    } else if (command == "key") {
      step.command = ScriptCommand::kKey;
      Count(tokens, 1, 1, "key NAME");
      Key(tokens[1], step);
      step.text = tokens[1].text;
    } else if (command == "type") {
      step.command = ScriptCommand::kType;
      Count(tokens, 1, 1, "type \"TEXT\"");
      if (!tokens[1].quoted) Fail("type expects a quoted text");
      step.text = tokens[1].text;
    } else if (command == "wait-frames") {
      step.command = ScriptCommand::kWaitFrames;
      Count(tokens, 1, 1, "wait-frames N");
      step.number = NumberAt(tokens, 1, 0, "a whole number of frames");
      // Compares values, not spelling: 3.0 passes as 3, while 2.5 fails.
      if (step.number != std::floor(step.number))
        Fail(fmt::format("wait-frames expects a whole number of frames, not \"{}\"",
                         tokens[1].text));
    } else if (command == "wait-seconds") {
      step.command = ScriptCommand::kWaitSeconds;
      Count(tokens, 1, 1, "wait-seconds S");
      step.number = NumberAt(tokens, 1, 0, "seconds of game time");
    } else if (command == "wait-for") {
      step.command = ScriptCommand::kWaitFor;
      Count(tokens, 1, 2, "wait-for \"TEXT\" [SECONDS]");
      if (!tokens[1].quoted) Fail("wait-for expects a quoted text");
      step.text = tokens[1].text;
      // The optional third token is the time limit; without it the default applies.
      step.number = tokens.size() == 3 ? NumberAt(tokens, 2, 0, "seconds of game time")
                                       : kDefaultWaitForSeconds;
    } else if (command == "screenshot" || command == "dump-ui") {
      step.command = command == "screenshot" ? ScriptCommand::kScreenshot : ScriptCommand::kDumpUi;
      Count(tokens, 1, 1, command == "screenshot" ? "screenshot FILE" : "dump-ui FILE");
      if (tokens[1].text.empty()) Fail(command + " expects a file name");
      step.text = tokens[1].text;
    } else {
      Fail(fmt::format("unknown command \"{}\"", command));
    }
    return step;
  }

 private:
  const std::filesystem::path& file_;
  int line_;
};

}  // namespace

InputScript ParseInputScript(const std::string& text, const std::filesystem::path& file) {
  InputScript script;
  script.file = file;
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines give no step but still count, so the numbers in error messages match
  // the file.
  for (int number = 1; std::getline(lines, line); ++number)
    if (std::optional<ScriptStep> step = LineParser(file, number).Parse(line))
      script.steps.push_back(std::move(*step));
  return script;
}

InputScript LoadInputScript(const std::filesystem::path& file) {
  // Binary mode leaves line ends untouched; Split treats a carriage return as a blank.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ScriptError(fmt::format("{}: cannot read the script", file.string()));
  std::stringstream text;
  text << in.rdbuf();
  return ParseInputScript(text.str(), file);
}

}  // namespace studio
