#!/usr/bin/env python3
"""Times the vector kernel of two builds against each other: each build's
vector_kernel_benchmark, run in turn for several rounds, and the fastest
round of each on each input, with their ratio, and the median of the
rounds' own ratios, which holds where the machine's speed drifts between
rounds. The processor heads the figures, from lscpu.

usage: bench/compare_kernel.py BASELINE_BENCHMARK BENCHMARK [--rounds N]
"""
import argparse
import json
import statistics
import subprocess


def processor():
    fields = {}
    for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
        name, _, value = line.partition(":")
        fields[name.strip()] = value.strip()
    return "%s, L2 %s" % (fields.get("Model name", "?"), fields.get("L2 cache", "?"))


def one_round(program):
    """Bytes per second on each input, from one run of the benchmark."""
    out = subprocess.run([program, "--benchmark_format=json", "--benchmark_min_time=0.3"],
                         capture_output=True, text=True, check=True).stdout
    return {entry["label"]: entry["bytes_per_second"] for entry in json.loads(out)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("baseline")
    parser.add_argument("benchmark")
    parser.add_argument("--rounds", type=int, default=7)
    arguments = parser.parse_args()
    rounds = {arguments.baseline: [], arguments.benchmark: []}
    for _ in range(arguments.rounds):
        for program, rates in rounds.items():
            rates.append(one_round(program))
    print("%s; %d interleaved rounds" % (processor(), arguments.rounds))
    print("| input | baseline GB/s | this GB/s | time, this / baseline | median of the rounds' ratios |")
    print("|---|---|---|---|---|")
    for label in rounds[arguments.benchmark][0]:
        old = [rates[label] for rates in rounds[arguments.baseline]]
        new = [rates[label] for rates in rounds[arguments.benchmark]]
        ratios = [before / after for before, after in zip(old, new)]
        print("| %s | %.2f | %.2f | %.3f | %.3f |"
              % (label, max(old) / 1e9, max(new) / 1e9, max(old) / max(new), statistics.median(ratios)))


if __name__ == "__main__":
    main()
