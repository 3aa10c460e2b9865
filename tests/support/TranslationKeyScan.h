#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

/** Finds, in C++ source text, the texts passed to the translation function: the string literals
    given to TRANS, juce::translate (not a member's translate, as a rectangle's) and
    LocalisedStrings::translateWithCurrentMappings, and those marked with NEEDS_TRANS for
    translation elsewhere. Adjacent literals are joined and escapes decoded, as the compiler does;
    comments are skipped. A call whose argument is not made of literals alone is reported with
    its place, since its keys cannot be read from the call.
*/
namespace translation_scan
{
struct Key
{
    juce::String text;
    int line = 0;
};

struct Call
{
    juce::String argument;   // the argument's source text, for the report
    int line = 0;
};

struct Result
{
    std::vector<Key> keys;
    std::vector<Call> nonLiteralCalls;
    bool marksTexts = false;   // the source uses NEEDS_TRANS

    /** Words that may reach the screen without the translation function: literals given to a
        call that shows text (a label's, button's or tooltip's text, a tab, a menu or combo box
        item, a property or section name, a window's title, a drawn text, a message box),
        literals joined with `+` to other parts, as "Group #" + number, and any other literal
        that reads as words for a reader (two words, or one capitalised word), as a label's text
        kept in a table before it is set. */
    std::vector<Key> shownUntranslated;
};

namespace detail
{
    struct Token
    {
        enum Kind { identifier, literal, punctuation } kind;
        juce::String text;   // a literal's decoded contents
        int line;
        juce::String source; // the token as written
    };

    inline juce::juce_wchar decodeEscape (juce::String::CharPointerType& p)
    {
        const auto c = p.getAndAdvance();
        switch (c)
        {
            case 'n':  return '\n';
            case 't':  return '\t';
            case 'r':  return '\r';
            case '0':  return 0;
            case 'a':  return 7;
            case 'b':  return 8;
            case 'f':  return 12;
            case 'v':  return 11;
            case 'x':
            {
                int value = 0;
                while (juce::CharacterFunctions::getHexDigitValue (*p) >= 0)
                    value = value * 16 + juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
                return (juce::juce_wchar) value;
            }
            default:   return c;   // \" \' \\ \?
        }
    }

    inline std::vector<Token> tokenise (const juce::String& source)
    {
        std::vector<Token> tokens;
        auto p = source.getCharPointer();
        int line = 1;

        const auto isIdentifierStart = [] (juce::juce_wchar c) { return juce::CharacterFunctions::isLetter (c) || c == '_'; };
        const auto isIdentifierChar = [] (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_'; };

        while (! p.isEmpty())
        {
            const auto c = *p;

            if (c == '\n') { ++line; ++p; continue; }
            if (juce::CharacterFunctions::isWhitespace (c)) { ++p; continue; }

            if (c == '/' && p[1] == '/')
            {
                while (! p.isEmpty() && *p != '\n')
                    ++p;
                continue;
            }

            if (c == '/' && p[1] == '*')
            {
                p += 2;
                while (! p.isEmpty() && ! (*p == '*' && p[1] == '/'))
                    if (p.getAndAdvance() == '\n')
                        ++line;
                if (! p.isEmpty())
                    p += 2;
                continue;
            }

            // Raw string literals: R"delimiter( ... )delimiter"
            if (c == 'R' && p[1] == '"')
            {
                const auto startLine = line;
                p += 2;
                juce::String delimiter;
                while (! p.isEmpty() && *p != '(')
                    delimiter << juce::String::charToString (p.getAndAdvance());
                ++p;
                const auto end = ")" + delimiter + "\"";
                juce::String text;
                while (! p.isEmpty() && ! juce::String (p).startsWith (end))
                {
                    if (*p == '\n')
                        ++line;
                    text << juce::String::charToString (p.getAndAdvance());
                }
                p += end.length();
                tokens.push_back ({ Token::literal, text, startLine, "R\"" + delimiter + "(" + text + end });
                continue;
            }

            if (c == '"' || c == '\'')
            {
                const auto quote = p.getAndAdvance();
                juce::String text, written = juce::String::charToString (quote);
                while (! p.isEmpty() && *p != quote && *p != '\n')
                {
                    if (*p == '\\')
                    {
                        auto before = p;
                        ++p;
                        text << juce::String::charToString (decodeEscape (p));
                        written << juce::String (before, p);
                    }
                    else
                    {
                        const auto ch = p.getAndAdvance();
                        text << juce::String::charToString (ch);
                        written << juce::String::charToString (ch);
                    }
                }
                if (! p.isEmpty() && *p == quote)
                    ++p;
                written << juce::String::charToString (quote);

                // Character literals take part only as punctuation.
                tokens.push_back ({ quote == '"' ? Token::literal : Token::punctuation, text, line, written });
                continue;
            }

            if (isIdentifierStart (c))
            {
                juce::String identifier;
                while (! p.isEmpty() && isIdentifierChar (*p))
                    identifier << juce::String::charToString (p.getAndAdvance());

                // An encoding prefix belongs to the literal that follows (u8"...", L"...").
                if (*p == '"' && (identifier == "u8" || identifier == "L" || identifier == "u" || identifier == "U"))
                    continue;

                tokens.push_back ({ Token::identifier, identifier, line, identifier });
                continue;
            }

            tokens.push_back ({ Token::punctuation, juce::String::charToString (p.getAndAdvance()), line, {} });
            tokens.back().source = tokens.back().text;
        }

        return tokens;
    }
} // namespace detail

namespace detail
{
    /** The index of the bracket that closes the one at `open`, or the end. */
    inline size_t closingBracket (const std::vector<Token>& tokens, size_t open)
    {
        int depth = 0;
        for (size_t i = open; i < tokens.size(); ++i)
        {
            const auto& t = tokens[i];
            if (t.kind != Token::punctuation)
                continue;
            if (t.text == "(" || t.text == "[" || t.text == "{")
                ++depth;
            else if ((t.text == ")" || t.text == "]" || t.text == "}") && --depth == 0)
                return i;
        }
        return tokens.size();
    }

    /** Two letters in a row: a word, not a number, a separator or a unit's letter. */
    inline bool hasWord (const juce::String& text)
    {
        int run = 0;
        for (auto c : text)
            if ((run = juce::CharacterFunctions::isLetter (c) ? run + 1 : 0) >= 2)
                return true;
        return false;
    }

    /** Text for a reader rather than a name for the program: two words of two letters or more
        side by side ("Basic Synthesis", "save text"), or one word of a capital and small
        letters ("Log", "Width"). A key ("audioDeviceState"), a file or a tag is none. */
    inline bool readsAsWords (const juce::String& text)
    {
        juce::StringArray words;
        words.addTokens (text, " ", {});
        int wordsInARow = 0;
        for (const auto& word : words)
        {
            const auto letters = word.trimCharactersAtEnd (".,:;!?)").trimCharactersAtStart ("(");
            const bool isWord = letters.length() >= 2 && letters.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'-");
            wordsInARow = isWord ? wordsInARow + 1 : 0;
            if (wordsInARow >= 2)
                return true;
        }

        const auto trimmed = text.trim().trimCharactersAtEnd (".,:;!?# ");
        return trimmed.length() >= 2 && juce::CharacterFunctions::isUpperCase (trimmed[0])
            && trimmed.substring (1).containsOnly ("abcdefghijklmnopqrstuvwxyz");
    }
}

/** Adds to `result.shownUntranslated` the literals of `tokens` that are shown without passing
    the translation function (see Result). */
inline void findShownUntranslated (const std::vector<detail::Token>& tokens, Result& result)
{
    using detail::Token;
    static const juce::StringArray showingCalls {
        "setText", "setButtonText", "setTooltip", "addTab", "setTabName", "addItem", "addSectionHeader", "addSection",
        "drawText", "drawFittedText", "drawSingleLineText", "drawMultiLineText", "setTitle", "addSubMenu",
        "showMessageBoxAsync", "showOkCancelBox", "showYesNoCancelBox", "showMessageBox", "setTextToShowWhenEmpty",
        "ChoicePropertyComponent", "BooleanPropertyComponent", "SliderPropertyComponent", "TextPropertyComponent",
        "TextButton", "ToggleButton", "PropertyPanel"
    };

    // What the translation function and its markers already take.
    std::vector<bool> translated (tokens.size(), false);
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].kind == Token::identifier && tokens[i + 1].text == "("
            && (tokens[i].text == "TRANS" || tokens[i].text == "NEEDS_TRANS" || tokens[i].text == "translate"
                || tokens[i].text == "translateWithCurrentMappings"))
            for (auto j = i + 1, end = detail::closingBracket (tokens, i + 1); j < end; ++j)
                translated[j] = true;

    std::vector<bool> reported (tokens.size(), false);
    const auto report = [&] (size_t i)
    {
        if (tokens[i].kind == Token::literal && ! translated[i] && ! reported[i] && detail::hasWord (tokens[i].text))
        {
            reported[i] = true;
            result.shownUntranslated.push_back ({ tokens[i].text, tokens[i].line });
        }
    };

    for (size_t i = 0; i + 1 < tokens.size(); ++i)
    {
        const auto& name = tokens[i];
        if (name.kind != Token::identifier)
            continue;

        // A showing call, or a window made with its title: Name (...), or make_unique<Name> (...).
        auto open = i + 1;
        if (tokens[open].text == ">" && open + 1 < tokens.size())
            ++open;
        if (tokens[open].text != "(")
            continue;
        if (! showingCalls.contains (name.text) && ! name.text.endsWith ("Window"))
            continue;

        for (auto j = open + 1, end = detail::closingBracket (tokens, open); j < end; ++j)
            report (j);
    }

    for (size_t i = 0; i < tokens.size(); ++i)
        if ((i > 0 && tokens[i - 1].text == "+") || (i + 1 < tokens.size() && tokens[i + 1].text == "+"))
            report (i);

    // Texts kept aside before they are shown; an included file's name is none.
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::literal && detail::readsAsWords (tokens[i].text)
            && ! (i > 0 && tokens[i - 1].text == "include"))
            report (i);

    std::stable_sort (result.shownUntranslated.begin(), result.shownUntranslated.end(),
                      [] (const Key& a, const Key& b) { return a.line < b.line; });
}

inline Result scan (const juce::String& source)
{
    using detail::Token;
    const auto tokens = detail::tokenise (source);
    Result result;

    for (size_t i = 0; i + 1 < tokens.size(); ++i)
    {
        const auto& name = tokens[i];
        if (name.kind != Token::identifier || tokens[i + 1].text != "(" || tokens[i + 1].kind != Token::punctuation)
            continue;

        const bool marker = name.text == "NEEDS_TRANS";
        const bool call = name.text == "TRANS" || name.text == "translateWithCurrentMappings"
                       || (name.text == "translate" && ! (i > 0 && (tokens[i - 1].text == "." || tokens[i - 1].text == ">")));
        if (! marker && ! call)
            continue;

        // A declaration or definition of such a function is no call.
        if (i > 0 && tokens[i - 1].kind == Token::identifier
            && (tokens[i - 1].text == "String" || tokens[i - 1].text == "define"))
            continue;

        result.marksTexts = result.marksTexts || marker;

        // The first argument: the tokens up to the first comma or closing bracket at depth 0.
        size_t end = i + 2;
        int depth = 0;
        juce::String argument;
        bool literalsOnly = true;
        juce::String joined;
        for (; end < tokens.size(); ++end)
        {
            const auto& t = tokens[end];
            if (t.kind == Token::punctuation && (t.text == "(" || t.text == "[" || t.text == "{"))
                ++depth;
            if (t.kind == Token::punctuation && (t.text == ")" || t.text == "]" || t.text == "}"))
                if (depth-- == 0)
                    break;
            if (depth == 0 && t.kind == Token::punctuation && t.text == ",")
                break;

            argument << (argument.isEmpty() ? "" : " ") << t.source;
            if (t.kind == Token::literal)
                joined << t.text;
            else
                literalsOnly = false;
        }

        if (literalsOnly && argument.isNotEmpty())
            result.keys.push_back ({ joined, name.line });
        else
            result.nonLiteralCalls.push_back ({ argument, name.line });
    }

    findShownUntranslated (tokens, result);
    return result;
}
} // namespace translation_scan
