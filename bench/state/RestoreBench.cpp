#include "bench/InterleavedRuns.h"
#include "bench/TemporaryHome.h"
#include "bench/state/BenchDocuments.h"
#include "processor/PluginProcessor.h"
#include "state/CRVDocumentReader.h"
#include "state/CRVPropManager.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

// What outside input of the size cap costs the system as a whole, against the framework's
// parseXML of a plain document of that size, both timed in every iteration. "ratio" is the
// system's work over parsing; the goal is at most 3 for each.
//
// Restores through setStateInformation of 1 MiB documents full of attributes: one name repeated,
// unique names in descending order (each a new entry at the front of the framework's string
// pool), the same spread over as many elements as allowed, and as many attributes as the checks
// let through, all naming a parameter (values padded with blanks, or with digits: the framework's
// number reading would go through every digit, so a value longer than any the system writes is
// not read as a number; one Tone attribute of 1 MiB of digits is measured for comparison).
// Reads of 1 MiB settings files, as a new instance reads them: XML, binary and compressed
// binary, each with as many keys as fit and with as many as allowed; and a compressed file of
// about 1 MiB itself.
namespace
{
    constexpr double goal = 3.0;
    constexpr auto cap = CRVDocumentReader::maxDocumentBytes;

    // A plain document of the size cap: the measure every ratio is taken against.
    const juce::String& plainDocument()
    {
        static const auto text = []
        {
            const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata/><program TONE=\"0.25\"/><filedata name=\"";
            const std::string tail = "\" id=\"0\" hash=\"0\"/></crv>";
            auto body = repeatToFill ("lorem ipsum dolor sit amet ", cap - 9 - head.size() - tail.size());
            body.append (cap - 9 - head.size() - tail.size() - body.size(), 'n');
            return juce::String::fromUTF8 ((head + body + tail).data(), (int) (cap - 9));
        }();

        return text;
    }

    // Times work and the parse of the plain document alternately, each result freed before the
    // other is made, so that both find the allocator alike.
    void runAgainstParse (benchmark::State& state, size_t inputBytes, const std::function<bool()>& work)
    {
        const auto& plain = plainDocument();
        std::chrono::duration<double> working {}, parsing {};
        bool accepted = false;

        for (auto _ : state)
        {
            auto t0 = std::chrono::steady_clock::now();
            accepted = work();
            working += std::chrono::steady_clock::now() - t0;

            t0 = std::chrono::steady_clock::now();
            auto parsed = juce::parseXML (plain);
            benchmark::DoNotOptimize (parsed.get());
            parsed.reset();
            parsing += std::chrono::steady_clock::now() - t0;
        }

        const auto n = (double) state.iterations();
        state.counters["bytes"] = (double) inputBytes;
        state.counters["accepted"] = accepted ? 1 : 0;
        state.counters["work_ms"] = 1000.0 * working.count() / n;
        state.counters["parse_ms"] = 1000.0 * parsing.count() / n;
        state.counters["ratio"] = working.count() / parsing.count();
    }

    //==============================================================================
    enum class Attributes { repeated, uniqueDescending, uniqueDescendingSpread, atLimitNamingParameters, atLimitLongNumbers, oneLongNumber };

    // A wrapped document of exactly the size cap whose bulk is attributes of the given kind.
    juce::MemoryBlock attributeDocument (Attributes kind)
    {
        const auto textBytes = cap - 9;
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata name=\"HissGarden\" version=\"1.0.0\" company=\"Corvane\"/>";
        const std::string tail = "<filedata name=\"Pads\" id=\"0\" hash=\"0\"/></crv>";
        const auto room = textBytes - head.size() - tail.size();
        std::string body;

        switch (kind)
        {
            case Attributes::repeated:
                body = "<program" + repeatToFill (" a=\"\"", room - 16) + "/>";
                break;

            case Attributes::uniqueDescending:
            {
                body = "<program";

                for (int i = 999999; body.size() + 16 < room; --i)
                    body += " z" + std::to_string (i) + "=\"\"";

                body += "/>";
                break;
            }

            case Attributes::uniqueDescendingSpread:
            {
                // The program element first, then as many elements as the checks allow.
                const int elements = CRVDocumentReader::maxDocumentElements - 4;
                const auto perElement = room / (size_t) elements;
                int i = 999999;

                for (int e = 0; e < elements; ++e)
                {
                    std::string element = e == 0 ? "<program" : "<e";

                    while (element.size() + 16 < perElement)
                        element += " z" + std::to_string (i--) + "=\"\"";

                    body += element + "/>";
                }

                break;
            }

            case Attributes::oneLongNumber:
                // For comparison: one Tone attribute whose number runs through the whole document.
                body = "<program TONE=\"0.25" + std::string (room - 32, '0') + "\"/>";
                break;

            case Attributes::atLimitNamingParameters:
            case Attributes::atLimitLongNumbers:
            {
                // Every attribute the checks allow (less the few of the head and tail), each
                // naming a parameter, with a value padded to fill the document: with blanks after
                // the number, or with digits, which the number reading goes through one by one
                // (as it would through one value of the same length).
                const int count = CRVDocumentReader::maxDocumentAttributes - 16;
                const char* ids[] = { "GATE", "GAIN", "ATTACK", "RELEASE", "TONE", "LOW_CUT_FREQ", "HIGH_CUT_FREQ", "LOW_CUT_ORDER", "HIGH_CUT_ORDER" };
                const auto perAttribute = (room - 16) / (size_t) count;

                body = "<program";

                for (int i = 0; i < count; ++i)
                {
                    std::string attribute = std::string (" ") + ids[i % 9] + "=\"0.25";
                    attribute.append (perAttribute - attribute.size() - 1, kind == Attributes::atLimitLongNumbers ? '0' : ' ');
                    body += attribute + "\"";
                }

                body += "/>";
                break;
            }
        }

        auto text = head + body + tail;
        text.insert (head.size() + body.size(), textBytes - text.size(), ' ');

        return wrapDocument (text);
    }

    void runRestore (benchmark::State& state, Attributes kind)
    {
        const auto blob = attributeDocument (kind);
        CRVHissGardenAudioProcessor processor;

        // Accepted means that the document was read: its filedata name became the preset's.
        runAgainstParse (state, blob.getSize(), [&]
        {
            processor.presetValueTree.setProperty ("Preset File Name", "none", nullptr);
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            return processor.presetValueTree.getProperty ("Preset File Name").toString() == "Pads";
        });
    }

    void BM_Restore_RepeatedAttributes (benchmark::State& state)           { runRestore (state, Attributes::repeated); }
    void BM_Restore_UniqueDescendingNames (benchmark::State& state)        { runRestore (state, Attributes::uniqueDescending); }
    void BM_Restore_UniqueDescendingNamesSpread (benchmark::State& state)  { runRestore (state, Attributes::uniqueDescendingSpread); }
    void BM_Restore_AttributesAtLimit (benchmark::State& state)            { runRestore (state, Attributes::atLimitNamingParameters); }
    void BM_Restore_AttributesAtLimitLongNumbers (benchmark::State& state) { runRestore (state, Attributes::atLimitLongNumbers); }
    void BM_Restore_OneLongNumber (benchmark::State& state)                { runRestore (state, Attributes::oneLongNumber); }

    //==============================================================================
    enum class Form { xml, binary, compressed };
    enum class Shape { manyKeys, keysAtLimit, wholeFile };

    // The binary properties form's body of about bodyBytes: the number of keys, then each key and
    // value as zero-terminated text. Values of random letters, which expanding takes one by one.
    juce::MemoryBlock binaryBody (int keys, size_t valueBytes, size_t bodyBytes)
    {
        juce::Random random (18);
        juce::MemoryOutputStream body;
        body.writeInt (keys);

        for (int i = 0; i < keys; ++i)
        {
            const auto key = i == 0 ? std::string ("SLIDER_STYLE") : "K" + std::to_string (i);
            body.write (key.data(), key.size());
            body.writeByte (0);
            body.writeByte ('1');

            for (size_t k = 2; k < valueBytes; ++k)
                body.writeByte ((char) ('a' + random.nextInt (26)));

            body.writeByte (0);
        }

        // Filler that no key takes, up to the size asked for.
        if (body.getDataSize() < bodyBytes)
            body.writeRepeatedByte (0, bodyBytes - body.getDataSize());

        return body.getMemoryBlock();
    }

    // A settings file of the given form: with manyKeys, as many keys as fit in the size cap;
    // otherwise as many as allowed, with values long enough to reach the cap. In the compressed
    // form the expanded body is what reaches the cap (far beyond what it may expand to) or, with
    // keysAtLimit, what it may expand to; with wholeFile, the compressed file itself is about
    // the size of the cap.
    juce::MemoryBlock settingsFile (Form form, Shape shape)
    {
        const int keys = CRVPropManager::maxKeys;

        if (form == Form::xml)
        {
            const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
            const std::string tail = "</PROPERTIES>\n";
            const auto room = cap - head.size() - tail.size();
            std::string body;

            if (shape == Shape::manyKeys)
            {
                for (int i = 0; body.size() + 40 < room; ++i)
                    body += "<VALUE name=\"" + (i == 0 ? std::string ("SLIDER_STYLE") : "K" + std::to_string (i)) + "\" val=\"1\"/>";
            }
            else
            {
                const auto perKey = room / (size_t) keys;

                for (int i = 0; i < keys; ++i)
                {
                    auto element = "<VALUE name=\"" + (i == 0 ? std::string ("SLIDER_STYLE") : "K" + std::to_string (i)) + "\" val=\"1";
                    element.append (perKey - element.size() - 3, '0');
                    body += element + "\"/>";
                }
            }

            auto text = head + body;
            text.append (cap - text.size() - tail.size(), ' ');
            text += tail;
            return { text.data(), text.size() };
        }

        const auto bodyBytes = form == Form::binary ? cap - 4
                             : shape == Shape::keysAtLimit ? CRVPropManager::maxExpandedBytes
                             : shape == Shape::wholeFile ? cap * 3 / 2
                             : cap;
        const auto body = shape == Shape::manyKeys ? binaryBody ((int) (bodyBytes / 10), 2, bodyBytes)
                                                   : binaryBody (keys, (bodyBytes - 4) / (size_t) keys - 8, bodyBytes);

        juce::MemoryOutputStream file;

        if (form == Form::binary)
        {
            file.write ("PROP", 4);
            file << body;
        }
        else
        {
            file.write ("CPRP", 4);
            juce::GZIPCompressorOutputStream gzip (file, 9);
            gzip.write (body.getData(), body.getSize());
        }

        return file.getMemoryBlock();
    }

    void runSettings (benchmark::State& state, Form form, Shape shape)
    {
        const auto bytes = settingsFile (form, shape);
        const auto file = CRVPropManager::getSettingsFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());

        runAgainstParse (state, bytes.getSize(), []
        {
            const CRVPropManager settings (nullptr);
            return settings.sliderStyle != 3;
        });

        file.deleteFile();
    }

    void BM_Settings_Xml_ManyKeys (benchmark::State& state)               { runSettings (state, Form::xml, Shape::manyKeys); }
    void BM_Settings_Xml_KeysAtLimit (benchmark::State& state)            { runSettings (state, Form::xml, Shape::keysAtLimit); }
    void BM_Settings_Binary_ManyKeys (benchmark::State& state)            { runSettings (state, Form::binary, Shape::manyKeys); }
    void BM_Settings_Binary_KeysAtLimit (benchmark::State& state)         { runSettings (state, Form::binary, Shape::keysAtLimit); }
    void BM_Settings_Compressed_ManyKeys (benchmark::State& state)        { runSettings (state, Form::compressed, Shape::manyKeys); }
    void BM_Settings_Compressed_KeysAtLimit (benchmark::State& state)     { runSettings (state, Form::compressed, Shape::keysAtLimit); }
    void BM_Settings_Compressed_WholeFile (benchmark::State& state)       { runSettings (state, Form::compressed, Shape::wholeFile); }

    //==============================================================================
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                const auto ratio = run.counters.find ("ratio");

                if (run.run_type == Run::RT_Iteration && ratio != run.counters.end()
                    && run.run_name.function_name.rfind ("BM_ReadDocument_", 0) != 0)
                    ratios[run.run_name.function_name] = ratio->second.value;
            }
        }

        std::map<std::string, double> ratios;
    };
}

BENCHMARK (BM_Restore_RepeatedAttributes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_UniqueDescendingNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_UniqueDescendingNamesSpread)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_AttributesAtLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_AttributesAtLimitLongNumbers)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_OneLongNumber)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Xml_ManyKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Xml_KeysAtLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Binary_ManyKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Binary_KeysAtLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Compressed_ManyKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Compressed_KeysAtLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Compressed_WholeFile)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    if (! initialiseInterleaved (argc, argv))
        return 1;

    const TemporaryHome home;

    if (! home.isValid())
        return 2;

    {
        juce::ScopedJuceInitialiser_GUI juce;

        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        benchmark::Shutdown();

        if (! reporter.ratios.empty())
            std::printf ("\nagainst parseXML of a plain 1 MiB document (goal <= %.1f):\n", goal);

        for (const auto& [name, ratio] : reporter.ratios)
            std::printf ("  %-45s ratio %6.2f%s\n", name.c_str(), ratio, ratio <= goal ? "" : "  over the goal");
    }

    return 0;
}
