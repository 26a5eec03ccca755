#include "bench/state/BenchDocuments.h"
#include "state/CRVDocumentReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

// Reading a wrapped document of exactly the size cap through the checks, against the framework's
// parseXML of the same text, both timed in every iteration. "ratio" is reading over parsing.
// Dense in references as the checks allow (at most a few hundred in one attribute value), or
// all of them in one value (the preset name), which the checks refuse: the framework's parser
// grows a value a few bytes at a time and takes the square of their number.
namespace
{
    enum class Kind { references, referencesInOneValue, referencesSpreadInOneValue, elementsAtLimit, elementsOverLimit, plain };

    // The system's document whose bulk is the given kind, sized so that the wrapped blob (text,
    // eight header bytes and a zero byte) is exactly the cap.
    std::string documentText (Kind kind)
    {
        const auto textBytes = CRVDocumentReader::maxDocumentBytes - 9;
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata name=\"HissGarden\" version=\"1.0.0\" company=\"Corvane\"/>"
                                 "<program GATE=\"1.0\" GAIN=\"0.8\" TONE=\"0.25\"/><filedata name=\"";
        const std::string middle = "\" id=\"0\" hash=\"0\"/>";
        const std::string tail = "</crv>";
        std::string name, extra;

        switch (kind)
        {
            case Kind::references:
            {
                // Values holding as many references as the checks allow in one.
                std::string value;

                for (int i = 0; i < CRVDocumentReader::maxReferencesBetweenQuotes; ++i)
                    value += "&amp;";

                extra = "<bulk";

                for (int i = 0; extra.size() + value.size() + 16 < textBytes - head.size() - middle.size() - tail.size(); ++i)
                    extra += " r" + std::to_string (i) + "=\"" + value + "\"";

                extra += "/>";
                break;
            }

            case Kind::referencesInOneValue:
                name = repeatToFill ("&amp;", textBytes - head.size() - middle.size() - tail.size());
                break;

            case Kind::referencesSpreadInOneValue:
            {
                // As many references as one value may hold, with plain text between them: the
                // parser's worst case among the documents the checks let through.
                const auto room = textBytes - head.size() - middle.size() - tail.size();
                const auto gap = room / (size_t) CRVDocumentReader::maxReferencesBetweenQuotes - 5;

                for (int i = 0; i < CRVDocumentReader::maxReferencesBetweenQuotes; ++i)
                    name += "&amp;" + std::string (gap, 'n');

                break;
            }

            case Kind::plain:
                name = repeatToFill ("lorem ipsum dolor sit amet ", textBytes - head.size() - middle.size() - tail.size());
                break;

            case Kind::elementsAtLimit:
            {
                // Every element the checks allow, carrying between them every attribute allowed
                // (less the few of the system's document), with values long enough to fill it.
                const int count = CRVDocumentReader::maxDocumentElements - 4;
                const int perElement = (CRVDocumentReader::maxDocumentAttributes - 16) / count;
                const auto elementBytes = (textBytes - head.size() - middle.size() - tail.size()) / (size_t) count;
                const auto valueBytes = (elementBytes - 4) / (size_t) perElement - 8;
                std::string attributes;

                for (int i = 0; i < perElement; ++i)
                    attributes += " a" + std::to_string (i) + "=\"" + std::string (valueBytes, 'v') + "\"";

                for (int i = 0; i < count; ++i)
                    extra += "<e" + attributes + "/>";

                break;
            }

            case Kind::elementsOverLimit:
                extra = repeatToFill ("<e/>", textBytes - head.size() - middle.size() - tail.size());
                break;
        }

        auto text = head + name + middle + extra + tail;
        text.insert (head.size() + name.size(), textBytes - text.size(), 'n');
        return text;
    }

    void runRead (benchmark::State& state, Kind kind)
    {
        const auto text = documentText (kind);
        const auto blob = wrapDocument (text);

        const auto string = juce::String::fromUTF8 (text.data(), (int) text.size());
        std::chrono::duration<double> reading {}, parsing {};
        bool accepted = false;

        // Each result is freed before the other is made, so that both find the allocator alike.
        for (auto _ : state)
        {
            auto t0 = std::chrono::steady_clock::now();
            auto read = CRVDocumentReader::readWrapped (blob.getData(), blob.getSize());
            reading += std::chrono::steady_clock::now() - t0;
            accepted = read != nullptr;
            benchmark::DoNotOptimize (read.get());
            read.reset();

            t0 = std::chrono::steady_clock::now();
            auto parsed = juce::parseXML (string);
            parsing += std::chrono::steady_clock::now() - t0;
            benchmark::DoNotOptimize (parsed.get());
            parsed.reset();
        }

        const auto n = (double) state.iterations();
        state.counters["bytes"] = (double) blob.getSize();
        state.counters["accepted"] = accepted ? 1 : 0;
        state.counters["read_ms"] = 1000.0 * reading.count() / n;
        state.counters["parse_ms"] = 1000.0 * parsing.count() / n;
        state.counters["ratio"] = reading.count() / parsing.count();
    }

    void BM_ReadDocument_References (benchmark::State& state)        { runRead (state, Kind::references); }
    void BM_ReadDocument_ReferencesInOneValue (benchmark::State& state) { runRead (state, Kind::referencesInOneValue); }
    void BM_ReadDocument_ReferencesSpreadInOneValue (benchmark::State& state) { runRead (state, Kind::referencesSpreadInOneValue); }
    void BM_ReadDocument_ElementsAtLimit (benchmark::State& state)   { runRead (state, Kind::elementsAtLimit); }
    void BM_ReadDocument_ElementsOverLimit (benchmark::State& state) { runRead (state, Kind::elementsOverLimit); }
    void BM_ReadDocument_Plain (benchmark::State& state)             { runRead (state, Kind::plain); }
}

BENCHMARK (BM_ReadDocument_References)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadDocument_ReferencesInOneValue)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_ReadDocument_ReferencesSpreadInOneValue)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadDocument_ElementsAtLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadDocument_ElementsOverLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadDocument_Plain)->Unit (benchmark::kMillisecond);
