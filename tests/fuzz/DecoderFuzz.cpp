// A fuzz target for the picture decoders. Built with -fsanitize=fuzzer it is an ordinary libFuzzer
// target; built without, main() mutates the sample pictures named on the command line for a bounded
// number of rounds from a seed, so every run is reproducible: decoder_fuzz [--seed N] [--rounds N] FILE...
#include "window/PictureDecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace zelvor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<DecodedFrame> frames = decodePicture({data, size});
    for (const DecodedFrame& frame : frames) {
        // Whatever comes out must be whole: every frame as large as its size says.
        if (frame.width <= 0 || frame.height <= 0 || frame.argb.size() != std::size_t(frame.width) * frame.height)
            std::abort();
    }
    return 0;
}

#ifndef ZELVOR_LIBFUZZER
namespace {

std::vector<std::uint8_t> readFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One mutation: flip, overwrite, insert or remove bytes, or cut the tail off.
void mutate(std::vector<std::uint8_t>& data, std::mt19937& random)
{
    const auto pick = [&random](std::size_t count) { return count ? random() % count : 0; };
    switch (random() % 5) {
    case 0:
        if (!data.empty())
            data[pick(data.size())] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
    case 1:
        if (!data.empty())
            data[pick(data.size())] = static_cast<std::uint8_t>(random());
        break;
    case 2:
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(pick(data.size() + 1)),
                    static_cast<std::uint8_t>(random()));
        break;
    case 3:
        if (!data.empty())
            data.erase(data.begin() + static_cast<std::ptrdiff_t>(pick(data.size())));
        break;
    default: data.resize(pick(data.size() + 1)); break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    unsigned seed = 1;
    long rounds = 20000;
    std::vector<std::vector<std::uint8_t>> samples;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (argument == "--rounds" && i + 1 < argc)
            rounds = std::strtol(argv[++i], nullptr, 10);
        else
            samples.push_back(readFile(argv[i]));
    }
    if (samples.empty()) {
        std::fputs("usage: decoder_fuzz [--seed N] [--rounds N] SAMPLE...\n", stderr);
        return 2;
    }
    std::mt19937 random(seed);
    for (long round = 0; round < rounds; ++round) {
        std::vector<std::uint8_t> input = samples[random() % samples.size()];
        const int mutations = 1 + static_cast<int>(random() % 8);
        for (int m = 0; m < mutations; ++m)
            mutate(input, random);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("decoder_fuzz: seed %u, %ld rounds, no fault\n", seed, rounds);
    return 0;
}
#endif
