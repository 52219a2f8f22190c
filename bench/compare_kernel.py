#!/usr/bin/env python3
"""Times the vector kernel of two builds against each other: each build's
vector_kernel_benchmark, run in turn for several rounds, and the fastest
round of each on each input, with their ratio. The processor heads the
figures, from lscpu.

usage: bench/compare_kernel.py BASELINE_BENCHMARK BENCHMARK [--rounds N]
"""
import argparse
import json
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
    best = {arguments.baseline: {}, arguments.benchmark: {}}
    for _ in range(arguments.rounds):
        for program in best:
            for label, rate in one_round(program).items():
                best[program][label] = max(best[program].get(label, 0), rate)
    print("%s; the fastest of %d interleaved rounds" % (processor(), arguments.rounds))
    print("| input | baseline GB/s | this GB/s | time, this / baseline |")
    print("|---|---|---|---|")
    for label, rate in best[arguments.benchmark].items():
        old = best[arguments.baseline][label]
        print("| %s | %.2f | %.2f | %.3f |" % (label, old / 1e9, rate / 1e9, old / rate))


if __name__ == "__main__":
    main()
